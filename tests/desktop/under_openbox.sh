#!/usr/bin/env bash
# Runs a headless Qt test on a real X server (Xvfb) with a window manager (openbox), where frames, fonts and
# the screen's size and resolution are real: the diagram windows' placement and the text fit of every dialog
# are checked there as well as offscreen.
#
# usage: under_openbox.sh WIDTHxHEIGHT DPI COMMAND [ARGS...]
set -euo pipefail

size=$1
dpi=$2
shift 2
for tool in Xvfb openbox xprop xrdb; do
  command -v "$tool" >/dev/null || { echo "under_openbox: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
trap 'stop "$wm_pid"; stop "$xvfb_pid"; rm -rf "$work"' EXIT

exec 3>"$work/displayfd"
# -noreset: the server keeps its resources (Xft.dpi) when xrdb, its first client, disconnects.
Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
# A minute for each start: a busy machine can take many seconds.
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
within 60 test -s "$work/displayfd" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/displayfd")"
echo "Xft.dpi: $dpi" | xrdb -merge
# openbox runs its start-up command once it manages windows (it claims the screen well before that).
openbox --sm-disable --startup "touch $work/openbox.ready" >"$work/openbox.log" 2>&1 &
wm_pid=$!
within 60 test -e "$work/openbox.ready" || { echo "openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$@"
