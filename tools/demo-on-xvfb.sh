#!/usr/bin/env bash
# Runs the program on a private Xvfb display, presses its button, and saves a
# screenshot of the real window and a short animated GIF of the drifting cloud.
#   demo-on-xvfb.sh PROGRAM OUTDIR [ARGUMENTS...]
# SKY_DEMO_STOP, if set, is a command run before the display goes, to end what
# the program left running on it (wine's server and its desktop).
set -euo pipefail
program=$(realpath "$1")
out=$2
shift 2
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
trap 'kill "${sky_pid:-}" 2>/dev/null; ${SKY_DEMO_STOP:-}; kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# Let Xvfb choose a free display and tell us its number.
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

"$program" "$@" &
sky_pid=$!
win=""
for _ in $(seq 600); do  # up to 30 s: a program under wine starts slowly
  win=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
  sleep 0.05
done
[ -n "$win" ] || { echo "the program's window did not appear" >&2; exit 1; }
# Mapped is not yet drawn: give the first expose a moment to be served.
sleep 0.3

# The button's centre, in client coordinates of the layout.
xdotool mousemove --window "$win" 52 436 click 1
sleep 0.5
xwd -id "$win" -silent | convert xwd:- "$out/sky.png"

# A frame every 100 ms or so; each is shown for the time until the next one was
# taken (in hundredths of a second, rounded on the running total), so that the
# cloud drifts as fast as it did, however long each capture took.
frames=()
start=$(date +%s%N)
previous=0
for i in $(seq -w 0 40); do
  now=$((($(date +%s%N) - start) / 10000000))  # hundredths since the first frame
  if [ "$i" != 00 ]; then frames+=(-delay $((now - previous)) "$work/frame-$last.xwd"); fi
  previous=$now last=$i
  [ "$i" = 40 ] && break
  xwd -id "$win" -silent >"$work/frame-$i.xwd"
  sleep 0.1
done
convert -loop 0 "${frames[@]}" -crop 597x100+15+49 +repage -layers Optimize "$out/sky-drift.gif"

kill "$sky_pid"
wait "$sky_pid" 2>/dev/null || true
echo "screenshot: $out/sky.png"
echo "animation:  $out/sky-drift.gif"
