# Sourced by the tests that run Windows programs on a display: starts a private
# Xvfb (1280x1024x24) with openbox (none if window_manager=none) and exports DISPLAY, in the prefix
# SKY_WINEPREFIX of the runner $runner, made without a display so that making
# it opens no window. Sets $work (a temporary folder) and the EXIT trap that
# ends the prefix's server, openbox and Xvfb and removes $work.
work=$(mktemp -d)
session_cleanup() {
  "$runner" wineserver -k 2>/dev/null
  for pid in ${wm_pid:-} ${xvfb_pid:-}; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap session_cleanup EXIT
env -u DISPLAY "$runner" cmd /c exit
"$runner" wineserver -k 2>/dev/null
"$runner" wineserver -w

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
if [ "${window_manager:-}" != none ]; then
  openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
fi
