#!/usr/bin/env bash
# What `cmake --install` puts on the system: the program, its desktop entry (valid for desktop-file-validate,
# with no error, warning or hint), the icon, the help page and the licence the software notice points to; and
# nothing outside the prefix asked for.
#
# usage: install_test.sh BUILD_DIR
set -euo pipefail

build=$1
command -v desktop-file-validate >/dev/null ||
  { echo "install test: desktop-file-validate is missing (scripts/setup.sh installs it)" >&2; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
for f in bin/velmora share/applications/velmora.desktop share/icons/hicolor/scalable/apps/velmora.svg \
  share/icons/hicolor/48x48/apps/velmora.png share/doc/velmora/LICENSE share/doc/velmora/velmora.html; do
  [ -s "$prefix/$f" ] && echo "ok: $f installed" || { echo "FAIL: $f not installed" >&2; failures=$((failures + 1)); }
done
outside=$(grep -v "^$prefix/" "$build/install_manifest.txt" || true)
if [ -z "$outside" ]; then
  echo "ok: every installed file is under the prefix"
else
  echo "FAIL: installed outside the prefix: $outside" >&2
  failures=$((failures + 1))
fi
report=$(desktop-file-validate "$prefix/share/applications/velmora.desktop" 2>&1 || true)
if [ -z "$report" ]; then
  echo "ok: the desktop entry validates without a word"
else
  echo "FAIL: desktop-file-validate says: $report" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
