#!/usr/bin/env bash
# The Debian packages as a user gets them: cpack over this build tree (nothing is rebuilt), lintian without an
# error, both packages unpacked into a throwaway root, and every program, the manual pages, the desktop entry,
# the AppStream metadata and `import velmora` tried from there.
#
# usage: package_test.sh BUILD_DIR VERSION CSV_FILE
set -euo pipefail

build=$1
version=$2
csv=$3
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "package test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
programs=$work/out/velmora_${version}_amd64.deb
python=$work/out/python3-velmora_${version}_amd64.deb
[ -f "$programs" ] && ok "velmora_${version}_amd64.deb written" || { fail "no $programs"; ls "$work/out" >&2; exit 1; }
debs=("$programs")
if [ -f "$python" ]; then
  ok "python3-velmora_${version}_amd64.deb written"
  debs+=("$python")
fi

# No error from lintian (warnings and notes are reported, not failed on).
if lintian --fail-on error "${debs[@]}" >"$work/lintian.log" 2>&1; then
  ok "lintian reports no error"
else
  fail "lintian: $(cat "$work/lintian.log")"
fi
grep -v "running with root privileges" "$work/lintian.log" || true

# What the programs load at run time is among the dependencies, beside what dpkg-shlibdeps found.
depends=$(dpkg-deb -f "$programs" Depends)
for d in fonts-liberation2 qt6-qpa-plugins libqt6svg6 libqt6widgets6 libxlsxwriter4; do
  [[ $depends == *"$d"* ]] && ok "velmora depends on $d" || fail "velmora does not depend on $d: $depends"
done
if [ -f "$python" ]; then
  depends=$(dpkg-deb -f "$python" Depends)
  for d in "python3 (" python3-numpy python3-pandas libstdc++6; do
    [[ $depends == *"$d"* ]] && ok "python3-velmora depends on $d" || fail "python3-velmora lacks $d: $depends"
  done
fi

# Every installed file is in a package: none is left without a component.
cmake --install "$build" --component unassigned --prefix "$work/unassigned" >/dev/null
[ -z "$(find "$work/unassigned" -type f -print -quit 2>/dev/null)" ] && ok "every installed file has a component" ||
  fail "installed without a component, in no package: $(find "$work/unassigned" -type f)"

root=$work/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
for f in usr/bin/velmora usr/bin/velmora-cli usr/bin/velmora-plot usr/share/applications/velmora.desktop \
  usr/share/metainfo/org.example.velmora.metainfo.xml usr/share/icons/hicolor/scalable/apps/velmora.svg \
  usr/share/doc/velmora/copyright usr/share/doc/velmora/LICENSE usr/share/doc/velmora/velmora.html \
  usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-cli.1.gz usr/share/man/man1/velmora-plot.1.gz \
  usr/share/bash-completion/completions/velmora-cli usr/share/bash-completion/completions/velmora-plot; do
  [ -s "$root/$f" ] || fail "$f is not in the package"
done

bin=$root/usr/bin
for p in velmora velmora-cli velmora-plot; do
  # The window program answers --version before it needs a display.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$p" --version 2>&1) && [ "$out" = "$p $version" ] &&
    ok "$p --version: $out" || fail "$p --version gave: $out"
done
out=$("$bin/velmora-cli" --format values "$csv" 2>&1) && [ "$(printf '%s\n' "$out" | wc -l)" -ge 2 ] &&
  [[ $out == *",ok,"* ]] && ok "velmora-cli calculates a CSV file" || fail "velmora-cli on $csv: $out"
if env -u QT_QPA_PLATFORM "$bin/velmora-plot" "$csv" -o "$work/figure.png" --dpi 60 2>"$work/plot.log" &&
  [ "$(head -c 8 "$work/figure.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; then
  ok "velmora-plot draws a PNG without a display"
else
  fail "velmora-plot: $(cat "$work/plot.log")"
fi

for page in velmora velmora-cli velmora-plot; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] && ok "man $page renders without a warning" || fail "man $page: $warnings"
done
report=$(desktop-file-validate "$root/usr/share/applications/velmora.desktop" 2>&1) && [ -z "$report" ] &&
  ok "the desktop entry validates" || fail "desktop-file-validate: $report"
grep -qx 'Exec=velmora %f' "$root/usr/share/applications/velmora.desktop" && ok "the desktop entry passes a file" ||
  fail "the desktop entry's Exec takes no file"
report=$(appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.example.velmora.metainfo.xml" 2>&1) &&
  ok "the AppStream metadata validates" || fail "appstreamcli: $report"

if [ -f "$python" ]; then
  out=$(cd "$work" && PYTHONPATH=$root/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import sys, velmora
assert velmora.__file__.startswith(sys.argv[1]), velmora.__file__
row = velmora.calculate_one({"SiO2": 49.2, "Al2O3": 15.7, "FeO": 10.5, "MgO": 6.7, "CaO": 9.5, "Na2O": 2.9,
                             "K2O": 1.1}, setting="volcanic")
print(velmora.__version__, row["status"])' "$root" 2>&1)
  [ "$out" = "$version ok" ] && ok "import velmora from the package: $out" || fail "import velmora: $out"
fi
[ "$failures" -eq 0 ]
