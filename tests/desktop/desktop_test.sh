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
for tool in Xvfb openbox xdotool xprop xwininfo xrdb wmctrl stdbuf; do
  command -v "$tool" >/dev/null || { echo "desktop test: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "$out/run.XXXXXX")
export XDG_RUNTIME_DIR="$work"  # for the screenshots (Qt wants one, private to this user)
xvfb_pid=""
wm_pid=""
app_pid=""
spy_pid=""
failures=0

stop() {  # stop PID: ends one process this script started
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
stop_x() {
  stop "$spy_pid"; spy_pid=""
  stop "$app_pid"; app_pid=""
  stop "$wm_pid"; wm_pid=""
  stop "$xvfb_pid"; xvfb_pid=""
}
trap 'stop_x; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM  # ctest's time limit: the EXIT trap still stops the X servers and the program

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# start_x WIDTHxHEIGHT DPI [wm]: a fresh X server, at DPI for Qt (Xft.dpi), with openbox when asked.
start_x() {
  local size=$1 dpi=$2 wm=${3:-}
  rm -f "$work/displayfd"
  exec 3>"$work/displayfd"
  # -noreset: the server keeps its resources (Xft.dpi) when xrdb, its first client, disconnects.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  within 60 test -s "$work/displayfd" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -1 "$work/displayfd")"
  echo "Xft.dpi: $dpi" | xrdb -merge
  if [ "$wm" = wm ]; then
    # openbox runs its start-up command once it manages windows (it claims the screen well before that).
    rm -f "$work/openbox.ready"
    openbox --sm-disable --startup "touch $work/openbox.ready" >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    within 60 test -e "$work/openbox.ready" || { echo "openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }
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
main_mapped() {
  local w
  for w in $(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Vokra Velmora$' 2>/dev/null); do
    xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' && main=$w && return 0
  done
  return 1
}
start_app() {
  mkdir -p "$work/home"
  XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work" "$app" >"$work/app.log" 2>&1 &
  app_pid=$!
  main=""
  within 60 main_mapped || { echo "the main window did not appear" >&2; cat "$work/app.log" >&2; exit 1; }
}

ended() { ! kill -0 "$1" 2>/dev/null; }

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
  if within 60 ended "$app_pid"; then
    wait "$app_pid" 2>/dev/null || true
  else
    fail "the program did not end when its window was closed"
    stop "$app_pid"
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

# frame_settles_at X Y: waits (up to a minute, for a busy machine) until the frame stands at X,Y; prints where
# it is.
frame_at() { at=$(frame_place "$main") && [ "$at" = "$1 $2" ]; }
frame_settles_at() {
  local at=""
  within 60 frame_at "$1" "$2" || true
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
# Every change of the stacking order is recorded from before the program starts (xprop -spy), so a busy machine
# cannot hide a moment when the main window covered the splash. The splash shows for about a second: when the
# manager never had both on the screen at once in that time, the program is started again.
splash_gone() { [ -z "$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^About Vokra Velmora$' 2>/dev/null)" ]; }
store_place 1500 750
seen=0
for try in 1 2 3; do
  stdbuf -oL xprop -root -spy _NET_CLIENT_LIST_STACKING >"$work/stacking" 2>&1 &
  spy_pid=$!
  within 60 test -s "$work/stacking" || { echo "xprop -spy did not start" >&2; exit 1; }
  start_app
  splash_gone || "$shot" "$out/splash.png"
  within 60 splash_gone || fail "the splash did not close by itself"
  stop "$spy_pid"
  spy_pid=""
  # Bottom to top; the program's only windows are the splash and the main window.
  main_hex=$(printf '0x%x' "$main")
  while read -r line; do
    order=$(echo "$line" | sed -n 's/.*# //p' | tr -d ' ' | tr ',' '\n')
    [ "$(echo "$order" | grep -c .)" -ge 2 ] || continue
    main_at=$(echo "$order" | grep -n -x "$main_hex" | cut -d: -f1 || true)
    [ -n "$main_at" ] || continue
    seen=$((seen + 1))
    [ "$main_at" = 1 ] || fail "the main window $main_hex covers the splash (stacking: $(echo $order))"
  done <"$work/stacking"
  close_app
  [ "$seen" -gt 0 ] && break
  echo "start $try: the splash and the main window were never on the screen together; once more"
done
[ "$seen" -gt 0 ] && pass "the splash stayed above the main window ($seen stacking changes)" ||
  fail "the splash was never seen with the main window"
stop_x

# --- 4. A screen smaller than the window: 1366 x 768 at 150 % ----------------------------------------------------
for place in "0 0" "7000 6000"; do
  read -r left top <<<"$place"
  start_x 1366x768 144 wm
  store_place "$left" "$top"
  start_app
  # Logical pixels at 150 % fall between device pixels: one pixel of border may round off the edge.
  fits() {
    read -r fx fy <<<"$(frame_place "$main")"
    read -r fw fh <<<"$(frame_size "$main")"
    [ "$fx" -ge -1 ] && [ "$fy" -ge -1 ] && [ $((fx + fw)) -le 1367 ] && [ $((fy + fh)) -le 769 ]
  }
  # The window is fitted to the screen once it is shown and the manager has framed it; on a busy machine
  # that can take seconds.
  if within 60 fits; then
    pass "1366x768 at 150 %, stored $left/$top: the whole window is on the screen ($fw x $fh at $fx,$fy)"
  else
    fail "1366x768 at 150 %, stored $left/$top: the window ($fw x $fh at $fx,$fy) runs off the screen"
    # What the X server knows of it, for the one who reads the failure: the window in its frame, the frame's
    # extents as the manager set them, and the program's messages.
    xwininfo -root -tree | grep -F "$(printf '0x%x' "$main")" >&2 || true
    xprop -id "$main" _NET_FRAME_EXTENTS WM_NORMAL_HINTS >&2 || true
    cat "$work/app.log" >&2
  fi
  "$shot" "$out/small-screen-$left-$top.png"
  close_app
  stop_x
done

# --- 5. Pictures of calculated rocks at 96 and 144 dpi, for a person to look at: a latite, and a carbonatite whose
# viscosities carry the dagger of a result outside its model's range (the marks' places and tooltips are checked
# by main_window_test under openbox, desktop_windows_*) ---------------------------------------------------------
for dpi in 96 144; do
  start_x 1280x1024 "$dpi" wm
  store_place 0 0
  start_app
  read -r fx fy <<<"$(frame_settles_at 0 0)"
  scale=$((dpi * 100 / 96))
  read -r cx cy <<<"$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left [XY]: *//p' | tr '\n' ' ')"
  for rock in Latite Carbonatite; do
    # The example box (6..166, 499..521) and "Calculate" (6..104, 525..550) in the window's own pixels.
    xdotool mousemove $((cx + 60 * scale / 100)) $((cy + 510 * scale / 100)) click 1
    xdotool key ctrl+a type --delay 20 "$rock"
    xdotool key Return
    xdotool mousemove $((cx + 55 * scale / 100)) $((cy + 537 * scale / 100)) click 1
    sleep 0.5  # only for the picture: nothing is checked here
    "$shot" "$out/$(echo "$rock" | tr 'A-Z' 'a-z')-${dpi}dpi.png"
  done
  close_app
  stop_x
done

if [ "$failures" -gt 0 ]; then
  echo "desktop test: $failures failure(s); screenshots in $out" >&2
  exit 1
fi
echo "desktop test: all passed; screenshots in $out"
