#!/bin/sh
# What the Windows build costs under the compatibility layer on this machine:
# figures of wine 8 on Xvfb, not of Windows. On a private Xvfb (1280x1024x24,
# no window manager, as the Linux benchmark) in the build's display prefix,
# whose server is started first and kept through the runs:
# - start-up: from starting "wine-run sky.exe" to the MapNotify of its
#   window Form1 (xev on the root window, stamped on arrival), median of RUNS;
# - against a floor (bench-floor.exe, floor.cpp: the band put on a window each
#   30 ms with one BitBlt, nothing else), run in turn with sky.exe in ROUNDS
#   rounds: CPU per 1,000 ticks from /proc/PID/task/*/schedstat (nanoseconds)
#   of the process that runs the program, of the prefix's wineserver and of
#   Xvfb over SECONDS after a press, and the wake-ups a second (context
#   switches of every thread) of the program and the server in 10 s idle
#   before it, the pointer resting on the drawing area (on a hot button, wine
#   polls it 30 times a second: WidgetSet.h, WantMouseLeave); each figure's
#   median over the rounds, and the median of the rounds' ratios of sky.exe's
#   to the floor's;
# - the tick period of the toolkit's loop and timer on the Win32 widget set
#   (tick-program.exe: the clock read at each tick) over 1,000 ticks, mean and
#   99th percentile of the deviation from 30 ms, plainly and inside the
#   platform's move loop.
#   wine-bench.sh BUILD-WINDOWS [--runs=10] [--rounds=3] [--seconds=10]
build=$(cd "${1:?usage: wine-bench.sh BUILD-WINDOWS [--runs=N] [--rounds=N] [--seconds=S]}" && pwd)
shift
runs=10 rounds=3 seconds=10
for a in "$@"; do
  case $a in
    --runs=*) runs=${a#*=} ;;
    --rounds=*) rounds=${a#*=} ;;
    --seconds=*) seconds=${a#*=} ;;
    *) echo "unknown option $a" >&2; exit 2 ;;
  esac
done
runner=$build/wine-run
sky=$build/shell/sky.exe
probe=$build/tests/windows/window-probe.exe
ticks=$build/tests/windows/tick-program.exe
floor=$build/bench/windows/bench-floor.exe
export SKY_WINEPREFIX="$build/wineprefix-display"
window_manager=none
. "$(dirname "$0")/../../tests/windows/display-session.sh"
"$runner" wineserver -p </dev/null >/dev/null 2>&1
"$runner" cmd /c exit </dev/null >/dev/null 2>&1

now() { perl -MTime::HiRes=time -e 'printf "%.6f\n", time'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
# CPU nanoseconds of every thread of PID so far.
cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }
# Times every thread of PID has been woken so far (its context switches).
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s + 0 }'; }
server_pid() {
  for p in /proc/[0-9]*; do
    { case $(cat "$p/comm") in wineserver*) true ;; *) false ;; esac &&
        tr '\0' '\n' <"$p/environ" | grep -qx "WINEPREFIX=$SKY_WINEPREFIX" && echo "${p#/proc/}"; } 2>/dev/null
  done | head -n 1
}
close_sky() {
  "$runner" "$probe" Form1 close >/dev/null 2>&1
  wait "$sky_pid"
}

echo "== start-up to the mapped window ($runs runs, the prefix's server running)"
: >"$work/startup"
for _ in $(seq "$runs"); do
  xev -root -event substructure | perl -MTime::HiRes=time -ne '$| = 1;
    if (/^MapNotify/) { $at = time } elsif (defined $at && /window (0x[0-9a-f]+)/) { print "$at $1\n"; undef $at }' >"$work/maps" &
  xev_pid=$!
  sleep 0.3
  start=$(now)
  "$runner" "$sky" >/dev/null 2>&1 &
  sky_pid=$!
  win=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
  mapped=
  while read -r at id; do
    xprop -id "$id" WM_NAME 2>/dev/null | grep -q '"Form1"' && { mapped=$at; break; }
  done <"$work/maps"
  [ -n "$mapped" ] && echo "$mapped $start" | awk '{ printf "%.1f\n", ($1 - $2) * 1000 }' >>"$work/startup"
  close_sky
  kill "$xev_pid" 2>/dev/null
done
echo "start-up: median $(median <"$work/startup") ms (all: $(tr '\n' ' ' <"$work/startup"))"

echo "== CPU per 1,000 ticks and idle wake-ups: sky.exe and the floor in turn ($rounds rounds)"
server=$(server_pid)
xvfb=$xvfb_pid
# measure PROGRAM.exe CAPTION: started, 10 s idle, a press, $seconds s of
# ticks, closed; prints the idle wake-ups a second of the program and of the
# server, then the CPU s per 1,000 ticks of the program, the server and Xvfb.
measure() {
  "$runner" "$1" >/dev/null 2>&1 &
  sky_pid=$!
  win=$(xdotool search --sync --onlyvisible --name "^$2\$" | head -n 1)
  sleep 2
  a1=$(wakeups "$sky_pid") b1=$(wakeups "$server") t1=$(now)
  sleep 10
  a2=$(wakeups "$sky_pid") b2=$(wakeups "$server") t2=$(now)
  idle=$(echo "$a1 $a2 $b1 $b2 $t1 $t2" | awk '{ printf "%.1f %.1f", ($2 - $1) / ($6 - $5), ($4 - $3) / ($6 - $5) }')
  xdotool mousemove --window "$win" 52 436 click 1
  xdotool mousemove --window "$win" 300 200  # rests on the drawing area
  sleep 1
  a1=$(cpu "$sky_pid") b1=$(cpu "$server") c1=$(cpu "$xvfb") t1=$(now)
  sleep "$seconds"
  a2=$(cpu "$sky_pid") b2=$(cpu "$server") c2=$(cpu "$xvfb") t2=$(now)
  "$runner" "$probe" "$2" close >/dev/null 2>&1
  wait "$sky_pid"
  echo "$idle $(echo "$a1 $a2 $b1 $b2 $c1 $c2 $t1 $t2" | awk '{ n = ($8 - $7) / 0.030 / 1000
    printf "%.4f %.4f %.4f", ($2 - $1) / 1e9 / n, ($4 - $3) / 1e9 / n, ($6 - $5) / 1e9 / n }')"
}
: >"$work/rounds"
for _ in $(seq "$rounds"); do
  echo "$(measure "$floor" Floor) $(measure "$sky" Form1)" >>"$work/rounds"
done
# column N of the rounds: its median, then every round's value
column() { echo "$(cut -d' ' -f"$1" "$work/rounds" | median) (rounds: $(cut -d' ' -f"$1" "$work/rounds" | tr '\n' ' '))"; }
ratio() { awk -v a="$1" -v b="$2" '{ if ($b > 0) printf "%.2f\n", $a / $b; else if ($a == 0) print "1.00"; else print "inf" }' "$work/rounds" | median; }
echo "floor:   idle $(column 1) wake-ups/s, wineserver $(column 2) wake-ups/s"
echo "sky.exe: idle $(column 6) wake-ups/s, wineserver $(column 7) wake-ups/s"
echo "floor:   $(column 3) s per 1,000 ticks; wineserver $(column 4) s; Xvfb $(column 5) s"
echo "sky.exe: $(column 8) s per 1,000 ticks; wineserver $(column 9) s; Xvfb $(column 10) s"
echo "ratios to the floor, medians of the rounds' (goals: sky.exe <= 1.2, wineserver <= 1.0, idle wake-ups <= 1.0):"
echo "  sky.exe CPU $(ratio 8 3), wineserver CPU $(ratio 9 4), Xvfb CPU $(ratio 10 5), idle wake-ups $(ratio 6 1), the server's idle wake-ups $(ratio 7 2)"

echo "== tick period over 1,000 ticks (tick-program.exe: the toolkit's 30 ms timer on the Win32 loop)"
for how in plain move; do
  echo "$how: $("$runner" "$ticks" 30 $([ $how = move ] && echo move) 2>&1 | tr -d '\r')"
done
