#!/usr/bin/env bash
# One-step set-up on Debian 12: installs the packages that are missing, builds, then either starts the program
# ("run", the default) or runs every test ("test"). Safe to run again: it installs and rebuilds only what changed.
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  libasound2-dev libcanberra-dev sound-theme-freedesktop
  fonts-dejavu-core fonts-liberation2
  poppler-utils qt6-svg-dev time
  clang libclang-rt-dev
  xvfb openbox x11-utils x11-xserver-utils xdotool wmctrl desktop-file-utils
  libfmt-dev
  python3 python3-dev pybind11-dev python3-numpy python3-pandas python3-dask python3-distributed python3-pytest
)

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

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j"$(nproc)"

case "$mode" in
  run)
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      exec "$build/app/velmora" "${@:2}"
    fi
    echo "setup: no display here; the headless command on the built-in examples instead:"
    exec "$build/cli/velmora-cli" --examples
    ;;
  test)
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
  *)
    echo "usage: scripts/setup.sh [run|test]" >&2
    exit 2
    ;;
esac
