#!/usr/bin/env bash
# `pip install .` as a user runs it, offline with Debian's build tools (--no-build-isolation), into a virtual
# environment of Debian's python3 that sees the system's numpy and pandas: the module imports from there with
# the build's version, pip knows it (show) and removes it again (uninstall); `pip wheel .` makes a wheel. The
# native module is built in this build tree (VELMORA_CMAKE_BUILD_DIR), where it already is, so nothing is
# compiled again. Then the source archive as a packager makes it (setup.py sdist, from a copy of the checkout
# at its commit): every file git tracks and nothing from a build folder, the build's version, and a wheel built
# from the archive alone, offline, which installs and imports with that version.
#
# usage: pip_test.sh SOURCE_DIR BUILD_DIR VELMORA_CLI
set -euo pipefail

source=$1
build=$2
cli=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

version=$("$cli" --version | sed 's/^velmora-cli //')
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
py=$work/venv/bin/python
export VELMORA_CMAKE_BUILD_DIR=$build VELMORA_PIP_BUILD_BASE=$work/setuptools PIP_NO_INDEX=1
export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1 PYTHONDONTWRITEBYTECODE=1
cd "$work"

if "$py" -m pip install --no-build-isolation "$source" >"$work/install.log" 2>&1; then
  ok "pip install --no-build-isolation"
else
  cat "$work/install.log" >&2
  exit 1
fi
out=$("$py" -c 'import velmora, sys; print(velmora.__version__, velmora.__file__.startswith(sys.prefix))' 2>&1)
[ "$out" = "$version True" ] && ok "import velmora from the environment: $version" || fail "import velmora: $out"
shown=$("$py" -m pip show velmora 2>&1 || true)
grep -qx "Version: $version" <<<"$shown" && grep -qx "Name: velmora" <<<"$shown" &&
  ok "pip show velmora: $version" || fail "pip show velmora: $shown"
grep -qx "Requires: numpy, pandas" <<<"$shown" && ok "pip show: requires numpy, pandas" || fail "requires: $shown"

if "$py" -m pip uninstall -y velmora >"$work/uninstall.log" 2>&1 && ! "$py" -c 'import velmora' 2>/dev/null; then
  ok "pip uninstall removes it"
else
  fail "pip uninstall: $(cat "$work/uninstall.log")"
fi
[ -z "$(find "$work/venv" -path '*velmora*' -print -quit)" ] && ok "nothing of it is left in the environment" ||
  fail "left behind: $(find "$work/venv" -path '*velmora*')"

if "$py" -m pip wheel --no-build-isolation --no-deps -w "$work/wheels" "$source" >"$work/wheel.log" 2>&1 &&
  ls "$work/wheels"/velmora-"$version"-cp3*-linux_*.whl >/dev/null 2>&1; then
  ok "pip wheel: $(basename "$work"/wheels/*.whl)"
else
  fail "pip wheel: $(cat "$work/wheel.log")"
fi

# The source archive, made from a copy at this checkout's commit (a tree without git is copied as it is).
copy=$work/source
tracked=""
if top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) && [ "$(realpath "$top")" = "$(realpath "$source")" ]; then
  git clone -q --shared --no-checkout "$source" "$copy"
  git -C "$copy" -c advice.detachedHead=false checkout -q "$(git -C "$source" rev-parse HEAD)"
  tracked=$(git -C "$copy" ls-files)
else
  mkdir "$copy"
  (cd "$source" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$copy"
fi
if (cd "$copy" && VELMORA_PIP_BUILD_BASE=$work/sdist-setuptools /usr/bin/python3 setup.py -q sdist -d "$work/dist") \
  >"$work/sdist.log" 2>&1 && [ -f "$work/dist/velmora-$version.tar.gz" ]; then
  ok "setup.py sdist: velmora-$version.tar.gz"
else
  fail "setup.py sdist: $(cat "$work/sdist.log"; ls "$work/dist" 2>&1)"
fi
archive=$work/dist/velmora-$version.tar.gz
if [ -f "$archive" ]; then
  listed=$(tar -tzf "$archive" | sed -n "s|^velmora-$version/||p" | grep -v '/$' | sort)
  if [ -n "$tracked" ]; then
    missing=$(comm -23 <(sort <<<"$tracked") <(printf '%s\n' "$listed"))
    [ -z "$missing" ] && ok "the archive holds all $(wc -l <<<"$tracked") files git tracks" ||
      fail "not in the source archive: $missing"
  fi
  stray=$(grep -E '^build|(^|/)__pycache__/|\.py[co]$|\.so$' <<<"$listed" || true)
  [ -z "$stray" ] && ok "nothing from a build folder in the archive" || fail "in the source archive: $stray"
  [ "$(tar -xzOf "$archive" "velmora-$version/PKG-INFO" | sed -n 's/^Version: //p')" = "$version" ] &&
    ok "the archive's PKG-INFO has version $version" || fail "the archive's PKG-INFO: $(tar -xzOf "$archive" "velmora-$version/PKG-INFO" | head -3)"

  # The wheel from the archive alone: a build of its own, offline, with Debian's build tools.
  if env -u VELMORA_CMAKE_BUILD_DIR -u VELMORA_PIP_BUILD_BASE "$py" -m pip wheel --no-build-isolation --no-deps \
    -w "$work/sdist-wheels" "$archive" >"$work/sdist-wheel.log" 2>&1 &&
    ls "$work/sdist-wheels"/velmora-"$version"-cp3*-linux_*.whl >/dev/null 2>&1; then
    ok "pip wheel on the source archive: $(basename "$work"/sdist-wheels/*.whl)"
    "$py" -m pip install --no-deps "$work"/sdist-wheels/*.whl >"$work/sdist-install.log" 2>&1 || cat "$work/sdist-install.log" >&2
    out=$("$py" -c '
import velmora
row = velmora.calculate_one({"SiO2": 49.2, "Al2O3": 15.7, "FeO": 10.5, "MgO": 6.7, "CaO": 9.5, "Na2O": 2.9,
                             "K2O": 1.1}, setting="volcanic")
print(velmora.__version__, row["status"])' 2>&1)
    [ "$out" = "$version ok" ] && ok "the wheel from the archive imports and calculates: $out" || fail "wheel from the archive: $out"
  else
    fail "pip wheel on the source archive: $(tail -n 40 "$work/sdist-wheel.log")"
  fi
fi
[ "$failures" -eq 0 ]
