#!/bin/sh
# Runs COMMAND... on a desktop of its own: a private session bus (with the
# accessibility bus it starts on demand) in a private XDG_RUNTIME_DIR, and a
# private Xvfb with openbox, so that tests in parallel share neither.
#   on-desktop.sh COMMAND...
set -eu
if [ -z "${SKY_ON_DESKTOP:-}" ]; then
  runtime=$(mktemp -d)
  trap 'rm -rf "$runtime"' EXIT
  SKY_ON_DESKTOP=1 XDG_RUNTIME_DIR=$runtime HOME=$runtime dbus-run-session -- "$0" "$@"
  exit $?
fi
work=$XDG_RUNTIME_DIR
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
i=0
while [ ! -s "$work/display" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i + 1)); done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; kill $xvfb; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY
start_wm() {
  openbox --sm-disable >>"$work/openbox.log" 2>&1 &
  wm=$!
}
start_wm
# Openbox announces itself before it handles map requests (and may drop the
# early ones): it is ready once it has shown a scout window, started again
# until it does. A scout shows without any window manager too: openbox must
# also be running and have announced itself (loaded, it now and then fails
# to open a display that has just started, and is started again).
ready=
for _ in $(seq 40); do
  kill -0 $wm 2>/dev/null || start_wm
  xeyes -geometry 10x10+0+0 >/dev/null 2>&1 &
  scout=$!
  for _ in $(seq 20); do
    kill -0 $wm 2>/dev/null && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
      xdotool search --onlyvisible --class XEyes >/dev/null 2>&1 && { ready=1; break; }
    sleep 0.05
  done
  kill $scout 2>/dev/null || true
  wait $scout 2>/dev/null || true
  [ -n "$ready" ] && break
done
[ -n "$ready" ] || { echo "openbox did not start" >&2; kill $wm $xvfb; exit 1; }
while xdotool search --class XEyes >/dev/null 2>&1; do sleep 0.05; done
status=0
"$@" || status=$?
kill $wm $xvfb 2>/dev/null || true
wait 2>/dev/null || true
exit $status
