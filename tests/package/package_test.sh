#!/usr/bin/env bash
# The Debian packages as a user gets them: cpack over this build tree (nothing is rebuilt), lintian --pedantic
# without a warning or a hardening tag, both packages unpacked into a throwaway root, and every program, the
# manual pages, the desktop entry, the AppStream metadata and `import velmora` tried from there; the binaries'
# hardening, run path and split debugging information (readelf), the -dbgsym packages, the module's dist-info
# and maintainer scripts, and one version everywhere. As root, where a private mount namespace is allowed, the
# packages are also installed, upgraded and removed for real over a throwaway overlay of /usr, /etc and /var
# (install_test.sh).
#
# usage: package_test.sh BUILD_DIR VERSION CSV_FILE
set -euo pipefail

build=$1
version=$2
csv=$3
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man readelf; do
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
# The debugging information of each package's binaries, in its -dbgsym package.
ddebs=()
for deb in "${debs[@]}"; do
  name=$(dpkg-deb -f "$deb" Package)
  ddeb=$work/out/${name}-dbgsym_${version}_amd64.ddeb
  if [ -f "$ddeb" ]; then
    ddebs+=("$ddeb")
    fields=$(dpkg-deb -f "$ddeb" Package Depends Section)
    expected=$(printf 'Package: %s-dbgsym\nDepends: %s (= %s)\nSection: debug' "$name" "$name" "$version")
    [ "$fields" = "$expected" ] && ok "$name-dbgsym: $(tr '\n' ' ' <<<"$fields")" || fail "$name-dbgsym: $fields"
  else
    fail "no debug-symbols package $ddeb: $(ls "$work/out")"
  fi
done

# The version everywhere: the packages here, the programs and the module below, the source archive and the wheel
# in pip_test.sh.
for deb in "${debs[@]}" "${ddebs[@]}"; do
  v=$(dpkg-deb -f "$deb" Version)
  [ "$v" = "$version" ] || fail "$(basename "$deb") has version $v, not $version"
done
ok "every package has version $version"

# lintian --pedantic over all of them: no error, no warning, and no hardening tag at any level (the whole report
# is shown).
lintian --pedantic --display-info "${debs[@]}" "${ddebs[@]}" >"$work/lintian.log" 2>&1 || true
grep -v "running with root privileges" "$work/lintian.log" || true
bad=$(grep -E '^[EW]: |hardening' "$work/lintian.log" || true)
[ -z "$bad" ] && ok "lintian --pedantic: no error, warning or hardening tag" || fail "lintian --pedantic: $bad"

# What the programs load at run time is among the dependencies, beside what dpkg-shlibdeps found.
depends=$(dpkg-deb -f "$programs" Depends)
for d in fonts-dejavu-core fonts-liberation2 qt6-qpa-plugins libqt6svg6 libqt6widgets6 libxlsxwriter4; do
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

# The README's install without a package: `cmake --install build --strip` and the module's component, under a
# throwaway DESTDIR: stripped binaries without a run path.
DESTDIR=$work/dest cmake --install "$build" --strip --component programs --prefix /usr/local >/dev/null
[ -f "$python" ] && DESTDIR=$work/dest cmake --install "$build" --strip --component python >/dev/null
for b in "$work"/dest/usr/local/bin/velmora* $(find "$work/dest" -name '_velmora*.so'); do
  sections=$(LC_ALL=C readelf -S -W "$b")
  dynamic=$(LC_ALL=C readelf -d -W "$b")
  if grep -q ' \.symtab ' <<<"$sections" || grep -Eq '\((RUNPATH|RPATH)\)' <<<"$dynamic"; then
    fail "cmake --install --strip: ${b#"$work"/dest} $(grep -q ' \.symtab ' <<<"$sections" && echo "keeps its symbols") $(grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic")"
  else
    ok "cmake --install --strip: ${b#"$work"/dest} stripped, no run path"
  fi
done

root=$work/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
for f in usr/bin/velmora usr/bin/velmora-cli usr/bin/velmora-plot usr/share/applications/velmora.desktop \
  usr/share/metainfo/org.example.velmora.metainfo.xml usr/share/icons/hicolor/scalable/apps/velmora.svg \
  usr/share/doc/velmora/copyright usr/share/doc/velmora/LICENSE usr/share/doc/velmora/velmora.html \
  usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-cli.1.gz usr/share/man/man1/velmora-plot.1.gz \
  usr/share/bash-completion/completions/velmora-cli usr/share/bash-completion/completions/velmora-plot; do
  [ -s "$root/$f" ] || fail "$f is not in the package"
done

# Every binary hardened as Debian's build flags make it (the checks of hardening-check, by readelf): position
# independent, read-only relocations bound at start, stack protector, fortified functions; no run path; stripped,
# with a debug link to its file in the -dbgsym package by build ID.
dbgroot=$work/dbgroot
for ddeb in "${ddebs[@]}"; do dpkg-deb -x "$ddeb" "$dbgroot"; done
binaries=("$root"/usr/bin/velmora "$root"/usr/bin/velmora-cli "$root"/usr/bin/velmora-plot)
if [ -f "$python" ]; then binaries+=("$root"/usr/lib/python3/dist-packages/velmora/_velmora*.so); fi
for b in "${binaries[@]}"; do
  name=${b#"$root"}
  dynamic=$(LC_ALL=C readelf -d -W "$b")
  symbols=$(LC_ALL=C readelf --dyn-syms -W "$b")
  problems=()
  grep -q 'GNU_RELRO' <<<"$(LC_ALL=C readelf -l -W "$b")" || problems+=("no RELRO")
  grep -Eq '\(BIND_NOW\)|\(FLAGS_1\).*NOW' <<<"$dynamic" || problems+=("no BIND_NOW")
  [[ $name == *.so ]] || grep -q 'Type: *DYN' <<<"$(LC_ALL=C readelf -h "$b")" || problems+=("not PIE")
  grep -q ' __stack_chk_fail' <<<"$symbols" || problems+=("no stack protector")
  grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || problems+=("no fortified function")
  ! grep -Eq '\((RUNPATH|RPATH)\)' <<<"$dynamic" || problems+=("$(grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic")")
  sections=$(LC_ALL=C readelf -S -W "$b")
  ! grep -q ' \.symtab ' <<<"$sections" || problems+=("not stripped")
  grep -q ' \.gnu_debuglink ' <<<"$sections" || problems+=("no debug link")
  id=$(LC_ALL=C readelf -n "$b" | sed -n 's/.*Build ID: *\([0-9a-f]*\).*/\1/p')
  debug=$dbgroot/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  if [ -z "$id" ]; then
    problems+=("no build ID")
  elif [ ! -s "$debug" ] || ! grep -q ' \.debug_info ' <<<"$(LC_ALL=C readelf -S -W "$debug" 2>/dev/null)"; then
    problems+=("no debugging information in its -dbgsym package")
  fi
  [ ${#problems[@]} -eq 0 ] && ok "$name: PIE, RELRO, BIND_NOW, stack protector, fortified, no run path, symbols in -dbgsym" ||
    fail "$name: $(printf '%s; ' "${problems[@]}")"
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
  site=$root/usr/lib/python3/dist-packages
  out=$(cd "$work" && PYTHONPATH=$site PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import sys, velmora
assert velmora.__file__.startswith(sys.argv[1]), velmora.__file__
row = velmora.calculate_one({"SiO2": 49.2, "Al2O3": 15.7, "FeO": 10.5, "MgO": 6.7, "CaO": 9.5, "Na2O": 2.9,
                             "K2O": 1.1}, setting="volcanic")
print(velmora.__version__, row["status"])' "$root" 2>&1)
  [ "$out" = "$version ok" ] && ok "import velmora from the package: $out" || fail "import velmora: $out"

  # The dist-info: importlib.metadata and pip see the module with its version and requirements, INSTALLER
  # names Debian, and RECORD lists every file of the package with the hash and size it has as shipped.
  dist=$site/velmora-$version.dist-info
  for f in METADATA RECORD INSTALLER top_level.txt; do [ -s "$dist/$f" ] || fail "$f is not in $(basename "$dist")"; done
  [ "$(cat "$dist/INSTALLER")" = debian ] && ok "INSTALLER: debian" || fail "INSTALLER: $(cat "$dist/INSTALLER")"
  out=$(cd "$work" && PYTHONPATH=$site PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c '
import importlib.metadata as m
print(m.version("velmora"), [r for r in m.requires("velmora") or [] if "extra ==" not in r],
      m.distribution("velmora").read_text("INSTALLER").strip())' 2>&1)
  [ "$out" = "$version ['numpy', 'pandas'] debian" ] && ok "importlib.metadata: $out" || fail "importlib.metadata: $out"
  shown=$(cd "$work" && PYTHONPATH=$site PYTHONDONTWRITEBYTECODE=1 PIP_DISABLE_PIP_VERSION_CHECK=1 \
    /usr/bin/python3 -m pip show velmora 2>&1 || true)
  grep -qx "Version: $version" <<<"$shown" && grep -qx "Location: $site" <<<"$shown" &&
    ok "pip show velmora: $version in the package's folder" || fail "pip show velmora: $shown"
  out=$(PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 - "$site" "velmora-$version.dist-info" <<'PY' 2>&1
import base64, csv, hashlib, os, sys
site, dist = sys.argv[1:3]
listed, problems = set(), []
with open(os.path.join(site, dist, "RECORD"), newline="") as f:
    for name, digest, size in csv.reader(f):
        listed.add(name)
        if name == dist + "/RECORD":
            continue
        data = open(os.path.join(site, name), "rb").read()
        want = "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        if digest != want or size != str(len(data)):
            problems.append(f"{name}: {digest},{size} but {want},{len(data)}")
present = {os.path.relpath(os.path.join(r, n), site) for top in ("velmora", dist)
           for r, _, names in os.walk(os.path.join(site, top)) for n in names}
problems += [f"not in RECORD: {n}" for n in sorted(present - listed)]
problems += [f"in RECORD, not in the package: {n}" for n in sorted(listed - present)]
print("; ".join(problems) or f"{len(listed)} files")
PY
)
  [[ $out == *" files" ]] && ok "RECORD lists every file with its hash and size as shipped: $out" || fail "RECORD: $out"

  # The maintainer scripts byte-compile on install and clean before removal, as dh_python3 writes them.
  dpkg-deb -e "$python" "$work/control"
  for script in postinst:py3compile prerm:py3clean; do
    file=$work/control/${script%%:*}
    if [ -x "$file" ] && grep -q "^[[:space:]]*${script#*:} -p python3-velmora\$" "$file" && sh -n "$file"; then
      ok "${script%%:*} runs ${script#*:} -p python3-velmora"
    else
      fail "${script%%:*}: $(cat "$file" 2>&1)"
    fi
  done
fi

# Installed, upgraded and removed for real, where this may be tried without touching the machine.
bash "$(dirname "${BASH_SOURCE[0]}")/install_test.sh" "$version" "$csv" "${debs[@]}" || failures=$((failures + 1))
[ "$failures" -eq 0 ]
