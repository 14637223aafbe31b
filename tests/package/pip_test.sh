#!/usr/bin/env bash
# `pip install .` as a user runs it, offline with Debian's build tools (--no-build-isolation), into a virtual
# environment of Debian's python3 that sees the system's numpy and pandas: the module imports from there with
# the build's version, pip knows it (show) and removes it again (uninstall); `pip wheel .` makes a wheel. The
# native module is built in this build tree (VELMORA_CMAKE_BUILD_DIR), where it already is, so nothing is
# compiled again.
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
[ "$failures" -eq 0 ]
