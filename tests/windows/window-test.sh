#!/bin/sh
# sky.exe under the compatibility layer on a private Xvfb with openbox: the
# main window's rectangles as the platform reports them inside (the window
# manager's frame differs from the platform's), and each way of closing it
# (WM_CLOSE, the system menu's Close, Alt+F4 on the focused window) ending the
# program with exit code 0. Runs in a prefix of its own, whose server this
# script ends, so that nothing of it outlives the test.
# Before a close, a press (a click, or Space on the focused button) paints the
# scene: the paint box shows the form colour (the system's button face) before
# it, and after it the pixels of the headless first press outside rows 40-99
# (the cloud's band), which then changes as the cloud drifts.
# Sizes forged by another program (WM_SIZE claiming 65535 x 65535, all ones,
# 0 x 0) change nothing: the process stays small, the scene stays, the cloud
# drifts on. Grown in width and height at once (by the window manager, as a
# user would), it loses only the new pixels. A WM_QUIT posted to its thread ends it with the quit's exit code.
#   window-test.sh SKY.EXE WINDOW-PROBE.EXE WINDOW-DRIVER.EXE WINE-RUN FIRST-PRESS.PNG
sky=$1
probe=$2
driver=$3
runner=$4
golden=$5
export SKY_WINEPREFIX="$(dirname "$runner")/wineprefix-display"
. "$(dirname "$0")/display-session.sh"
status=0
fail() { echo "FAIL: $*"; status=1; }
face=$("$runner" "$probe" --button-face | tr -d '\r')

# The paint box (597 x 400 at 15, 9) of the window's current pixels, as NAME.png.
paint_box() {
  xwd -id "$win" -silent | convert xwd:- -crop 597x400+15+9 +repage "$work/$1.png"
}
# Pixels of rows FROM to TO of the paint box in A.png that differ from B.png.
rows_differ() {
  h=$(($3 - $2 + 1))
  compare -metric AE "$work/$1.png[597x${h}+0+$2]" "$4[597x${h}+0+$2]" null: 2>&1
}

# press HOW: the scene after a click or Space, as above. Waiting for a frame
# polls the screen (for up to 10 s), so the layer's own pace decides nothing.
press() {
  win=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
  for _ in $(seq 100); do
    paint_box before
    [ "$(convert "$work/before.png" -format '%k %[hex:p{0,0}]' info:)" = "1 $face" ] && break
    sleep 0.1
  done
  [ "$(convert "$work/before.png" -format '%k %[hex:p{0,0}]' info:)" = "1 $face" ] ||
    fail "$1: the paint box is not all form colour before a press"
  case $1 in
    click) xdotool mousemove --window "$win" 52 436 click 1 ;;
    space) xdotool windowactivate --sync "$win" key space ;;
  esac
  for _ in $(seq 100); do
    paint_box first
    [ "$(rows_differ first 0 39 "$golden")" = 0 ] && [ "$(rows_differ first 100 399 "$golden")" = 0 ] && break
    sleep 0.1
  done
  drifts "$1"
}
# drifts WHAT: the scene of the first press outside the band, whose pixels
# change from those of first.png (for up to 10 s).
drifts() {
  above=$(rows_differ first 0 39 "$golden")
  below=$(rows_differ first 100 399 "$golden")
  [ "$above" = 0 ] && [ "$below" = 0 ] ||
    fail "$1: the scene differs from the first press in $above pixels above the band and $below below"
  for _ in $(seq 100); do
    paint_box later
    [ "$(rows_differ later 40 99 "$work/first.png")" != 0 ] && break
    sleep 0.1
  done
  [ "$(rows_differ later 40 99 "$work/first.png")" != 0 ] || fail "$1: the band did not change"
}

# run_and_close HOW [PRESS]: starts sky.exe, presses (PRESS: click or space),
# reads its window, closes it HOW.
run_and_close() {
  how=$1
  "$runner" "$sky" >"$work/sky.out" 2>&1 &
  sky_pid=$!
  [ -z "${2:-}" ] || press "$2"
  "$runner" "$probe" Form1 "$how" >"$work/probe.raw" 2>"$work/probe.err" ||
    fail "$how: $(cat "$work/probe.err")"
  tr -d '\r' <"$work/probe.raw" >"$work/probe.out"  # text written on Windows ends lines in CR LF
  # The frame is the platform's for the style: the outer corner at the layout's
  # position, the client area the layout's size.
  set -- $(sed -n 's/^window //p' "$work/probe.out")
  [ "${1:-}" = 309 ] && [ "${2:-}" = 186 ] ||
    fail "$how: GetWindowRect's top-left corner is (${1:-?}, ${2:-?}), not (309, 186)"
  grep -qx 'client 625 458' "$work/probe.out" ||
    fail "$how: GetClientRect: $(sed -n 's/^client //p' "$work/probe.out"), not 625 458"
  if [ "$how" = alt-f4 ]; then
    win=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
    xdotool windowactivate --sync "$win" key alt+F4
  fi
  wait "$sky_pid"
  code=$?
  [ "$code" = 0 ] || fail "$how: sky.exe ended with $code: $(cat "$work/sky.out")"
}
run_and_close close click
run_and_close syscommand space
run_and_close alt-f4

"$runner" "$sky" >"$work/sky.out" 2>&1 &
sky_pid=$!
press click
"$runner" "$driver" Form1 forge-sizes >"$work/forge.raw" 2>"$work/forge.err" || fail "forge-sizes: $(cat "$work/forge.err")"
tr -d '\r' <"$work/forge.raw" >"$work/forge.out"
peak=$(sed -n 's/^peak //p' "$work/forge.out")
[ -n "$peak" ] && [ "$peak" -lt 100 ] || fail "forged sizes: a peak working set of ${peak:-?} MB"
grep -qx 'client 625 458' "$work/forge.out" || fail "forged sizes: $(grep client "$work/forge.out")"
paint_box first
drifts "forged sizes"
# Grown in both directions, the window loses the L of new pixels the
# platform asks to be painted, which shows the form colour, and keeps the scene.
win=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
xdotool windowsize "$win" 700 500
for _ in $(seq 100); do
  xwd -id "$win" -silent | convert xwd:- -format '%w %h %[hex:p{680,20}] %[hex:p{20,480}]' info: >"$work/grown"
  [ "$(cat "$work/grown")" = "700 500 $face $face" ] && break
  sleep 0.1
done
[ "$(cat "$work/grown")" = "700 500 $face $face" ] ||
  fail "grown to 700 x 500: size and the new pixels at (680, 20) and (20, 480) are $(cat "$work/grown")"
paint_box first
drifts "grown to 700 x 500"
"$runner" "$driver" Form1 quit || fail "quit: cannot post"
wait "$sky_pid"
code=$?
[ "$code" = 3 ] || fail "WM_QUIT 3: sky.exe ended with $code: $(cat "$work/sky.out")"

[ $status -eq 0 ] && echo "sky.exe: window at (309, 186), client 625 x 458; a click and Space paint the scene, whose band drifts; WM_CLOSE, the system menu's Close and Alt+F4 end it with 0; forged sizes leave it at a peak of $peak MB, drifting; grown, it keeps the scene; WM_QUIT 3 ends it with 3"
exit $status
