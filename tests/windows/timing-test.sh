#!/bin/sh
# The Win32 loop's timing under the compatibility layer on a private Xvfb
# without a window manager, where the platform itself runs the move loop of a
# window (with one, the layer leaves moving to it): the toolkit's 30 ms timer
# never ticks before its deadline, never twice for one deadline, and ticks for
# at least half the deadlines of 3 s (tick-program, which checks this itself),
# also inside the move loop; and sky.exe's cloud drifts while its window is in
# that loop. Correctness, not speed: the figures are the benchmark's.
#   timing-test.sh SKY.EXE TICK-PROGRAM.EXE WINDOW-PROBE.EXE WINDOW-DRIVER.EXE WINE-RUN
sky=$1
ticks=$2
probe=$3
driver=$4
runner=$5
export SKY_WINEPREFIX="$(dirname "$runner")/wineprefix-display"
window_manager=none
. "$(dirname "$0")/display-session.sh"
status=0
fail() { echo "FAIL: $*"; status=1; }

for how in plain move; do
  timeout 60 "$runner" "$ticks" 3 $([ $how = move ] && echo move) >"$work/ticks.out" 2>&1
  code=$?
  [ "$code" = 124 ] && echo "the loop stopped ticking" >>"$work/ticks.out"
  [ "$code" = 0 ] || fail "tick-program $how: $(tr -d '\r' <"$work/ticks.out")"
  echo "$how: $(tr -d '\r' <"$work/ticks.out")"
done

# The cloud's band (rows 40-99 of the paint box at 15, 9) as NAME.png; the
# rest of the window may change as the move loop moves the pointer.
shot() { xwd -id "$win" -silent | convert xwd:- -crop 597x60+15+49 +repage "$work/$1.png"; }
"$runner" "$sky" >"$work/sky.out" 2>&1 &
sky_pid=$!
win=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
xdotool mousemove --window "$win" 52 436 click 1
sleep 0.5
if "$runner" "$driver" Form1 move 2>"$work/driver.err"; then
  shot first
  changed=
  for _ in $(seq 50); do
    sleep 0.1
    shot later
    [ "$(compare -metric AE "$work/first.png" "$work/later.png" null: 2>&1)" != 0 ] && { changed=yes; break; }
  done
  "$runner" "$driver" Form1 in-move || fail "sky.exe left the move loop by itself"
  [ -n "$changed" ] || fail "the cloud did not drift while the window was in the move loop"
  "$runner" "$driver" Form1 end-move 2>"$work/driver.err" || fail "$(cat "$work/driver.err")"
else
  fail "$(cat "$work/driver.err")"
fi
"$runner" "$probe" Form1 close >/dev/null 2>"$work/probe.err" || fail "close: $(cat "$work/probe.err")"
for _ in $(seq 100); do kill -0 "$sky_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$sky_pid" 2>/dev/null && { fail "sky.exe still runs"; "$runner" wineserver -k; }
wait "$sky_pid"
code=$?
[ "$code" = 0 ] || fail "sky.exe ended with $code: $(cat "$work/sky.out")"

[ $status -eq 0 ] && echo "the timer keeps its deadlines, in the move loop too, and the cloud drifts there"
exit $status
