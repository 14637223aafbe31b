#!/usr/bin/env bash
# One-step set-up on Debian 12: installs the packages that are missing, builds what the mode needs, then:
#   run       starts the program (the default); builds only the programs
#   programs  builds the programs, manual pages and Python module only (no tests, fuzzers or benchmarks)
#   package   builds those and writes the Debian packages velmora_<version>_amd64.deb and python3-velmora,
#             with their -dbgsym .ddeb files, into the build folder's packages/ (in place of earlier ones)
#   test      builds everything and runs every test
# Safe to run again: it installs and rebuilds only what changed. A build folder made by `test` keeps its tests
# when another mode builds in it; one made by another mode gains them at the first `test`.
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}

case "$mode" in
  run | programs | package | test) ;;
  *)
    echo "usage: scripts/setup.sh [run|programs|package|test]" >&2
    exit 2
    ;;
esac

# What building the programs and the Python module needs (also through pip), and what they load at run time.
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev qt6-qpa-plugins
  libasound2-dev libcanberra-dev sound-theme-freedesktop
  fonts-dejavu-core fonts-liberation2
  libfmt-dev libxlsxwriter-dev
  python3 python3-dev pybind11-dev python3-numpy python3-pandas
  python3-venv python3-pip python3-setuptools python3-wheel
)
# Making the Debian packages: Debian's build flags (dpkg-buildflags), dpkg-shlibdeps (dpkg-dev) and file find
# the libraries the binaries link, binutils splits off the debugging information; lintian checks the packages.
package_tools=(dpkg-dev file binutils lintian)
# The tests, fuzzers and benchmarks: GoogleTest, Google Benchmark, clang's libFuzzer, an X server with a window
# manager, the desktop and AppStream validators, manual pages.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils time
  clang libclang-rt-dev
  xvfb openbox x11-utils x11-xserver-utils xdotool wmctrl desktop-file-utils appstream man-db
  python3-dask python3-distributed python3-pytest python3-openpyxl
)
case "$mode" in
  package) packages+=("${package_tools[@]}") ;;
  test) packages+=("${package_tools[@]}" "${test_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
fi

# A new build folder is set up for what the mode builds; `test` turns the tests, fuzzers and benchmarks on in
# one that was set up without them.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null; }
if [ "$mode" = test ]; then
  if [ ! -f "$build/build.ninja" ] || [ "$(cached BUILD_TESTING)" = OFF ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DVELMORA_FUZZ=ON \
      -DVELMORA_BENCH=ON
  fi
elif [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVELMORA_FUZZ=OFF \
    -DVELMORA_BENCH=OFF
fi
# A folder set up before dpkg-dev was there takes Debian's build flags now that it is.
if [ "$mode" = package ] || [ "$mode" = test ]; then
  case "$(cached VELMORA_DPKG_BUILDFLAGS)" in *NOTFOUND) cmake "$build" >/dev/null ;; esac
fi

case "$mode" in
  run)
    cmake --build "$build" -j"$(nproc)" --target velmora velmora-cli
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      exec "$build/app/velmora" "${@:2}"
    fi
    echo "setup: no display here; the headless command on the built-in examples instead:"
    exec "$build/cli/velmora-cli" --examples
    ;;
  programs)
    cmake --build "$build" -j"$(nproc)" --target velmora_programs
    echo "setup: built $build/app/velmora, $build/cli/velmora-cli, $build/plotcli/velmora-plot"
    ;;
  package)
    cmake --build "$build" -j"$(nproc)" --target velmora_programs
    # Only this build's packages: each commit's build has a version of its own.
    rm -rf "$build/packages"
    (cd "$build" && cpack -G DEB)
    # Reported, not enforced here: the package test fails on a warning or a hardening tag.
    lintian --pedantic "$build"/packages/*.deb 2>&1 | grep -v "running with root privileges" || true
    echo "setup: install them with: sudo apt install$(printf ' %s' "$build"/packages/*.deb)"
    echo "setup: their debugging information: sudo apt install$(printf ' %s' "$build"/packages/*.ddeb)"
    ;;
  test)
    cmake --build "$build" -j"$(nproc)"
    cd "$build"
    status=0
    ctest --output-on-failure -j"$(nproc)" || status=$?
    # A failed run ends with the output of each failed test, so that the last lines of a log say why.
    failed=Testing/Temporary/LastTestsFailed.log
    if [ "$status" -ne 0 ] && [ -s "$failed" ]; then
      while IFS=: read -r _ name; do
        echo
        echo "setup: output of the failed test $name:"
        awk -v name="$name" '
          $0 ~ /^[0-9]+\/[0-9]+ Test: / { this = (substr($0, index($0, "Test: ") + 6) == name) }
          this && /^Output:$/ { show = 1; getline; next }
          show && /^<end of output>$/ { show = 0; this = 0 }
          show { print }
        ' Testing/Temporary/LastTest.log | tail -n 80
      done <"$failed"
      echo
      echo "setup: failed tests: $(cut -d: -f2 "$failed" | tr '\n' ' ')(full output in $build/Testing/Temporary/LastTest.log)"
    fi
    exit "$status"
    ;;
esac
