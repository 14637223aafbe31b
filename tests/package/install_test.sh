#!/usr/bin/env bash
# The packages installed, upgraded and removed with dpkg, as apt would, without touching the machine: in a
# private mount namespace /usr, /etc and /var are overlaid with throwaway folders, so every change ends with the
# namespace. Checks: the maintainer scripts byte-compile the module (py3compile) and clean it again (py3clean),
# the module and its metadata import as installed, a virtual environment with the system's packages finds the
# requirement already satisfied, an upgrade to a newer version goes through, and after removal nothing of velmora
# is left and `import velmora` fails. Needs root and mount namespaces; otherwise it says so and passes.
#
# usage: install_test.sh VERSION CSV_FILE DEB...
set -uo pipefail

version=$1
csv=$2
shift 2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

if [ -z "${VELMORA_INSTALL_WORK:-}" ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null || ! unshare --mount --propagation private true 2>/dev/null; then
    echo "skip: installing the packages for real needs root and a private mount namespace"
    exit 0
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  VELMORA_INSTALL_WORK=$work unshare --mount --propagation private bash "${BASH_SOURCE[0]}" "$version" "$csv" "$@"
  exit $?
fi

# Inside the namespace.
work=$VELMORA_INSTALL_WORK
for d in usr etc var; do
  mkdir -p "$work/overlay/$d/upper" "$work/overlay/$d/work"
  if ! mount -t overlay overlay -o "lowerdir=/$d,upperdir=$work/overlay/$d/upper,workdir=$work/overlay/$d/work" "/$d"; then
    echo "skip: no overlay mount over /$d here"
    exit 0
  fi
done
export DEBIAN_FRONTEND=noninteractive PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_INDEX=1 LC_ALL=C.UTF-8
unset PYTHONPATH PYTHONDONTWRITEBYTECODE
cd /
site=/usr/lib/python3/dist-packages
python=""
for deb in "$@"; do [ "$(dpkg-deb -f "$deb" Package)" = python3-velmora ] && python=$deb; done

# Triggers (manual page index, desktop database) are left pending: they are no part of these packages.
if dpkg --no-triggers -i "$@" >"$work/install.log" 2>&1; then
  ok "dpkg -i $(for deb in "$@"; do printf '%s ' "$(basename "$deb")"; done)"
elif grep -q "dpkg was interrupted" "$work/install.log"; then
  # The machine's own dpkg is in the middle of something (the overlay sees its state as it is).
  echo "skip: the machine's dpkg is busy: $(cat "$work/install.log")"
  exit 0
else
  fail "dpkg -i: $(cat "$work/install.log")"
  exit 1
fi
out=$(velmora-cli --version 2>&1) && [ "$out" = "velmora-cli $version" ] && ok "installed velmora-cli --version: $out" ||
  fail "installed velmora-cli --version: $out"
out=$(velmora-cli --format values "$csv" 2>&1) && [[ $out == *",ok,"* ]] && ok "installed velmora-cli calculates" ||
  fail "installed velmora-cli: $out"

if [ -n "$python" ]; then
  # Compiled by postinst, before anything imported it.
  compiled=$(find "$site/velmora/__pycache__" -name '__init__.cpython-*.pyc' 2>/dev/null)
  [ -n "$compiled" ] && ok "postinst byte-compiled the module: ${compiled#"$site"/}" || fail "no byte-compiled files after install"
  out=$(/usr/bin/python3 -c '
import importlib.metadata as m, velmora
print(velmora.__version__, m.version("velmora"), velmora.__file__)' 2>&1)
  [ "$out" = "$version $version $site/velmora/__init__.py" ] && ok "installed module and metadata: $version" ||
    fail "installed module: $out"
  /usr/bin/python3 -m venv --without-pip --system-site-packages "$work/venv"
  out=$("$work/venv/bin/python" -m pip install velmora 2>&1)
  [[ $out == *"Requirement already satisfied: velmora in $site"* ]] &&
    ok "a virtual environment with the system's packages has velmora already" || fail "pip install velmora in a venv: $out"

  # An upgrade to a newer build: the old prerm cleans, the new postinst compiles again.
  dpkg-deb -R "$python" "$work/newer"
  sed -i "s/^Version: .*/Version: ${version}.1/" "$work/newer/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$work/newer" "$work/newer.deb" >/dev/null
  if dpkg --no-triggers -i "$work/newer.deb" >"$work/upgrade.log" 2>&1 &&
    [ "$(dpkg-query -W -f='${Version}' python3-velmora)" = "${version}.1" ] &&
    [ -n "$(find "$site/velmora/__pycache__" -name '__init__.cpython-*.pyc' 2>/dev/null)" ] &&
    /usr/bin/python3 -c 'import velmora' 2>/dev/null; then
    ok "upgraded to ${version}.1, compiled and importable"
  else
    fail "upgrade: $(cat "$work/upgrade.log")"
  fi
fi

packages=()
for deb in "$@"; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
if dpkg --no-triggers -r "${packages[@]}" >"$work/remove.log" 2>&1; then
  ok "dpkg -r ${packages[*]}"
else
  fail "dpkg -r: $(cat "$work/remove.log")"
fi
left=$(find /usr /etc -path '*velmora*' 2>/dev/null)
[ -z "$left" ] && ok "nothing of velmora is left under /usr or /etc" || fail "left after removal: $left"
if [ -n "$python" ]; then
  out=$(/usr/bin/python3 -c 'import velmora; print(velmora.__path__)' 2>&1) && fail "import velmora after removal: $out" ||
    ok "import velmora fails after removal"
fi
[ "$failures" -eq 0 ]
