#!/usr/bin/env bash
# no_display.sh VELMORA
# The window program where no display can be opened (over ssh, in a container): --help, --version and a bad
# option answer as anywhere else, and a start says in one line what is missing, with exit status 2, whichever
# platform the environment names; Qt's own abort (exit 134) must never be what the user sees.
set -u
velmora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

no_display="velmora: no display: set DISPLAY or run velmora-cli / velmora-plot for headless work"

# check NAME STATUS STDERR_LINE|- STDOUT_PATTERN|- -- ENV... -- ARGS...
check() {
  local name=$1 want=$2 err_line=$3 out_pattern=$4
  shift 5
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$work" \
    HOME="$work" ${envs[@]+"${envs[@]}"} "$velmora" "$@" >"$work/out" 2>"$work/err" </dev/null
  local rc=$?
  [ "$rc" = "$want" ] || fail "$name: exit status $rc, expected $want ($(head -c 300 "$work/err"))"
  if [ "$err_line" != "-" ] && [ "$(cat "$work/err")" != "$err_line" ]; then
    fail "$name: standard error is '$(head -c 300 "$work/err")', expected '$err_line'"
  fi
  if [ "$out_pattern" != "-" ] && ! grep -Eq "$out_pattern" "$work/out"; then
    fail "$name: standard output does not match /$out_pattern/"
  fi
}

check help 0 - "^usage: velmora" -- -- --help
check version 0 - "^velmora [0-9]" -- -- --version
check "bad option" 2 - - -- -- --frob
grep -q "unknown option --frob" "$work/err" || fail "bad option: $(head -c 300 "$work/err")"
grep -q "Try 'velmora --help'" "$work/err" || fail "bad option: no pointer to --help"
check "two files" 2 - - -- -- a.txt b.txt
grep -q "more than one file" "$work/err" || fail "two files: $(head -c 300 "$work/err")"

check "no DISPLAY" 2 "$no_display" - -- --
check "no DISPLAY, /t" 2 "$no_display" - -- -- /t
check "QT_QPA_PLATFORM=xcb" 2 "$no_display" - -- QT_QPA_PLATFORM=xcb --
check "QT_QPA_PLATFORM=wayland" 2 "$no_display" - -- QT_QPA_PLATFORM=wayland --
check "wayland then xcb" 2 "$no_display" - -- "QT_QPA_PLATFORM=wayland;xcb" --
check "-platform xcb" 2 "$no_display" - -- -- -platform xcb
check "a Wayland session without a compositor" 2 "$no_display" - -- XDG_SESSION_TYPE=wayland --
# A display named but with no X server behind it.
check "DISPLAY of no server" 2 "$no_display" - -- DISPLAY=:65000 --
check "-display of no server" 2 "$no_display" - -- -- -display :65000
# Qt's own options are still Qt's: not refused as the program's.
check "-style with no display" 2 "$no_display" - -- -- -style Fusion
# Before the display: a bad option is a usage error wherever the program runs.
check "bad option, xcb" 2 - - -- QT_QPA_PLATFORM=xcb -- --frob

exit $failed
