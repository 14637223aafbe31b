#!/usr/bin/env bash
# The program on a real X server (Xvfb) with a window manager (openbox), where frames, stacking and screen size
# are real: the stored window place round trip (no creep from restart to restart, with and without a window
# manager), unreadable or off-screen places at the top left, the start-up splash above the main window, and a
# screen smaller than the window (1366 x 768 at 150 %). Screenshots of each scene are left in OUTDIR.
#
# usage: desktop_test.sh VELMORA SCREEN_SHOT OUTDIR
set -euo pipefail

app=$1
shot=$2
out=$3
for tool in Xvfb openbox xdotool xprop xwininfo xrdb wmctrl; do
  command -v "$tool" >/dev/null || { echo "desktop test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "$out/run.XXXXXX")
xvfb_pid=""
wm_pid=""
app_pid=""
failures=0

stop() {  # stop PID: ends one process this script started
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
stop_x() {
  stop "$app_pid"; app_pid=""
  stop "$wm_pid"; wm_pid=""
  stop "$xvfb_pid"; xvfb_pid=""
}
trap 'stop_x; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# start_x WIDTHxHEIGHT DPI [wm]: a fresh X server, at DPI for Qt (Xft.dpi), with openbox when asked.
start_x() {
  local size=$1 dpi=$2 wm=${3:-}
  rm -f "$work/displayfd"
  exec 3>"$work/displayfd"
  # -noreset: the server keeps its resources (Xft.dpi) when xrdb, its first client, disconnects.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 200); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
  [ -s "$work/displayfd" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -1 "$work/displayfd")"
  echo "Xft.dpi: $dpi" | xrdb -merge
  if [ "$wm" = wm ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start" >&2; exit 1; }
  fi
}

settings="$work/config/Vokra/Velmora.ini"
store_place() {  # store_place LEFT TOP (twips, as text)
  mkdir -p "$(dirname "$settings")"
  printf '[Velmora]\nMainLeft=%s\nMainTop=%s\n' "$1" "$2" >"$settings"
}
stored() { sed -n "s/^$1=//p" "$settings"; }

# start_app: starts the program and sets $main to its main window once that is mapped (the one of its windows
# titled "Vokra Velmora" that belongs to no other window: the splash does).
start_app() {
  mkdir -p "$work/home"
  XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work" "$app" >"$work/app.log" 2>&1 &
  app_pid=$!
  main=""
  for _ in $(seq 400); do
    for w in $(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Vokra Velmora$' 2>/dev/null); do
      xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && continue
      xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' && main=$w && break
    done
    [ -n "$main" ] && break
    sleep 0.05
  done
  [ -n "$main" ] || { echo "the main window did not appear" >&2; cat "$work/app.log" >&2; exit 1; }
}

# close_app: closes the main window as a user does and waits for the program: the window manager's close
# button, or without one a click on "Exit" (at 472,567 in the window's own pixels at 96 dpi).
close_app() {
  if [ -n "$wm_pid" ]; then
    wmctrl -i -c "$main"
  else
    local cx cy
    read -r cx cy <<<"$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ')"
    xdotool mousemove $((cx + 472)) $((cy + 567)) click 1
  fi
  for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "the program did not end when its window was closed"
    stop "$app_pid"
  else
    wait "$app_pid" 2>/dev/null || true
  fi
  app_pid=""
}

# frame_place WINDOW: "X Y" of the window's outer frame on the screen.
frame_place() {
  local info left=0 top=0 extents
  info=$(xwininfo -id "$1")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
  if [ -n "$extents" ]; then
    left=$(echo "$extents" | cut -d, -f1 | tr -d ' ')
    top=$(echo "$extents" | cut -d, -f3 | tr -d ' ')
  fi
  local x y
  x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
  echo "$((x - left)) $((y - top))"
}
# frame_size WINDOW: "WIDTH HEIGHT" of the outer frame.
frame_size() {
  local info extents l=0 r=0 t=0 b=0
  info=$(xwininfo -id "$1")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
  echo "$(($(echo "$info" | sed -n 's/.*Width: *//p') + l + r)) $(($(echo "$info" | sed -n 's/.*Height: *//p') + t + b))"
}

settle() { sleep "${1:-0.8}"; }

# frame_settles_at X Y: waits (up to 5 s, for a busy machine) until the frame stands at X,Y; prints where it is.
frame_settles_at() {
  local at
  for _ in $(seq 50); do
    at=$(frame_place "$main")
    [ "$at" = "$1 $2" ] && break
    sleep 0.1
  done
  echo "$at"
}

# --- 1. Place round trip under openbox, three starts in a row, and the same without a window manager ----------
for wm in wm ""; do
  start_x 1280x1024 96 "$wm"
  label=${wm:+"openbox"}; label=${label:-"no window manager"}
  store_place 1500 750
  for run in 1 2 3; do
    start_app
    read -r fx fy <<<"$(frame_settles_at 100 50)"
    [ "$fx $fy" = "100 50" ] && pass "$label, start $run: frame at 100,50" ||
      fail "$label, start $run: stored 1500/750 twips, frame at $fx,$fy instead of 100,50"
    [ "$run" = 1 ] && "$shot" "$out/place-${wm:-nowm}.png"
    close_app
    [ "$(stored MainLeft)/$(stored MainTop)" = "1500/750" ] && pass "$label, start $run: 1500/750 stored again" ||
      fail "$label, start $run: stored $(stored MainLeft)/$(stored MainTop) after 1500/750 (the place creeps)"
  done
  stop_x
done

# --- 2. Unreadable or off-screen places put the frame at the top left ---------------------------------------------
start_x 1280x1024 96 wm
for place in "-5 -5" "abc 99999" "0 0" "99999 abc"; do
  read -r left top <<<"$place"
  store_place "$left" "$top"
  start_app
  read -r fx fy <<<"$(frame_settles_at 0 0)"
  [ "$fx $fy" = "0 0" ] && pass "stored $left/$top: frame at 0,0" ||
    fail "stored $left/$top: frame at $fx,$fy instead of 0,0"
  close_app
done

# --- 3. The splash stays above the main window while it shows ----------------------------------------------------
store_place 1500 750
seen=0
start_app
splash=""
for _ in $(seq 30); do
  splash=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^About Vokra Velmora$' 2>/dev/null | head -1 || true)
  [ -n "$splash" ] || break
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ' ' | tr ',' '\n')
  main_at=$(echo "$order" | grep -n -x "$(printf '0x%x' "$main")" | cut -d: -f1 || true)
  splash_at=$(echo "$order" | grep -n -x "$(printf '0x%x' "$splash")" | cut -d: -f1 || true)
  if [ -n "$main_at" ] && [ -n "$splash_at" ]; then
    seen=$((seen + 1))
    [ "$seen" = 1 ] && "$shot" "$out/splash.png"
    [ "$splash_at" -gt "$main_at" ] ||
      { fail "the main window $main covers the splash $splash (stacking: $(echo $order))"; break; }
  fi
  sleep 0.03
done
[ "$seen" -gt 0 ] && pass "the splash stayed above the main window ($seen looks)" ||
  fail "the splash was never seen above the main window"
close_app
stop_x

# --- 4. A screen smaller than the window: 1366 x 768 at 150 % ----------------------------------------------------
for place in "0 0" "7000 6000"; do
  read -r left top <<<"$place"
  start_x 1366x768 144 wm
  store_place "$left" "$top"
  start_app
  # Logical pixels at 150 % fall between device pixels: one pixel of border may round off the edge.
  fits() { [ "$fx" -ge -1 ] && [ "$fy" -ge -1 ] && [ $((fx + fw)) -le 1367 ] && [ $((fy + fh)) -le 769 ]; }
  # The window is fitted to the screen once it is shown and the manager has framed it; on a busy machine
  # that can take a few seconds, so look until it fits or 6 s have passed.
  for _ in $(seq 30); do
    settle 0.2
    read -r fx fy <<<"$(frame_place "$main")"
    read -r fw fh <<<"$(frame_size "$main")"
    fits && break
  done
  if fits; then
    pass "1366x768 at 150 %, stored $left/$top: the whole window is on the screen ($fw x $fh at $fx,$fy)"
  else
    fail "1366x768 at 150 %, stored $left/$top: the window ($fw x $fh at $fx,$fy) runs off the screen"
  fi
  "$shot" "$out/small-screen-$left-$top.png"
  close_app
  stop_x
done

# --- 5. Pictures of a calculated rock at 96 and 144 dpi, for a person to look at ---------------------------------
for dpi in 96 144; do
  start_x 1280x1024 "$dpi" wm
  store_place 0 0
  start_app
  settle
  scale=$((dpi * 100 / 96))
  read -r cx cy <<<"$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ')"
  # The example box (6..166, 499..521) and "Calculate" (6..104, 525..550) in the window's own pixels.
  xdotool mousemove $((cx + 60 * scale / 100)) $((cy + 510 * scale / 100)) click 1
  xdotool key ctrl+a type --delay 20 "Latite"
  xdotool key Return
  xdotool mousemove $((cx + 55 * scale / 100)) $((cy + 537 * scale / 100)) click 1
  settle 0.5
  "$shot" "$out/latite-${dpi}dpi.png"
  close_app
  stop_x
done

if [ "$failures" -gt 0 ]; then
  echo "desktop test: $failures failure(s); screenshots in $out" >&2
  exit 1
fi
echo "desktop test: all passed; screenshots in $out"
