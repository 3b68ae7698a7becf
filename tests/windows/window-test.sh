#!/bin/sh
# sky.exe under the compatibility layer on a private Xvfb with openbox: the
# main window's rectangles as the platform reports them inside (the window
# manager's frame differs from the platform's), and each way of closing it
# ending the program with exit code 0. Runs in a prefix of its own, whose
# server this script ends, so that nothing of it outlives the test.
#   window-test.sh SKY.EXE WINDOW-PROBE.EXE WINE-RUN
sky=$1
probe=$2
runner=$3
work=$(mktemp -d)
export SKY_WINEPREFIX="$(dirname "$runner")/wineprefix-display"
cleanup() {
  "$runner" wineserver -k 2>/dev/null
  kill "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The prefix is made without a display, so that making it opens no window; its
# server, which would keep that, is ended before the program runs on the display.
env -u DISPLAY "$runner" cmd /c exit
"$runner" wineserver -k 2>/dev/null
"$runner" wineserver -w

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

# run_and_close HOW: starts sky.exe, reads its window, closes it HOW.
run_and_close() {
  how=$1
  "$runner" "$sky" >"$work/sky.out" 2>&1 &
  sky_pid=$!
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
  wait "$sky_pid"
  code=$?
  [ "$code" = 0 ] || fail "$how: sky.exe ended with $code: $(cat "$work/sky.out")"
}
run_and_close close
run_and_close syscommand

[ $status -eq 0 ] && echo "sky.exe: window at (309, 186), client 625 x 458; WM_CLOSE and the system menu's Close end it with 0"
exit $status
