#!/bin/sh
# Runs a Windows program under the compatibility layer on a private Xvfb with
# openbox, in the prefix PREFIX of its own, whose server this script ends, so
# that nothing of it outlives the run. The program's exit code is the script's.
#   on-display.sh WINE-RUN PREFIX PROGRAM.exe [ARGUMENTS...]
runner=$1
export SKY_WINEPREFIX="$2"
shift 2
work=$(mktemp -d)
cleanup() {
  "$runner" wineserver -k 2>/dev/null
  kill "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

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

"$runner" "$@"
