#!/bin/sh
# The Windows build's fault paths under the compatibility layer on a private
# Xvfb with openbox, as the Linux build behaves:
# - where the main window cannot be made (the platform refuses the window, or
#   the window class), one line "NAME: ..." on stderr and exit code 1;
# - three quick clicks on a button click it three times;
# - an error raised in a click handler shows the error box; Escape (Cancel)
#   ends the program with exit code 1, Return (OK) goes on;
# - sky.exe killed (kill -9 of its process, TerminateProcess) at start-up and
#   while the cloud drifts leaves no process, no window and no file in the
#   prefix's temporary folder behind, and the next sky.exe starts normally.
#   fault-test.sh SKY.EXE FORM-PROGRAM.EXE START-REFUSED.EXE REFUSE-WINDOWS.DLL
#                 WINDOW-PROBE.EXE WINDOW-DRIVER.EXE WINE-RUN
sky=$1
form=$2
refused=$3
hook=$4
probe=$5
driver=$6
runner=$7
export SKY_WINEPREFIX="$(dirname "$runner")/wineprefix-display"
. "$(dirname "$0")/display-session.sh"
status=0
fail() { echo "FAIL: $*"; status=1; }
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
crlf() { tr -d '\r' <"$1"; }  # text written on Windows ends lines in CR LF

# The program ended with exit code 1 within 20 s, having written nothing on
# stdout and exactly one line on stderr that begins with PREFIX.
one_line_and_1() {  # NAME PREFIX COMMAND...
  name=$1 prefix=$2
  shift 2
  timeout 20 "$@" >"$work/out" 2>"$work/err"
  code=$?
  err=$(crlf "$work/err")
  [ "$code" = 1 ] || fail "$name: exit code $code, not 1 (stderr: $err)"
  [ ! -s "$work/out" ] || fail "$name: wrote on stdout: $(cat "$work/out")"
  [ "$(crlf "$work/err" | wc -l)" = 1 ] && case $err in "$prefix"*) true ;; *) false ;; esac ||
    fail "$name: stderr is \"$err\", not one line beginning \"$prefix\""
}
one_line_and_1 "window refused" "sky: Error creating window" \
  "$runner" "$refused" "$(winpath "$hook")" "$(winpath "$sky")"
[ "$err" = "sky: Error creating window" ] || fail "window refused: stderr is \"$err\""
one_line_and_1 "class refused" "form-program: cannot register the window class" "$runner" "$form" no-class

# The failing form program: its window, a click on its button, and the box.
start_form() {
  "$runner" "$form" fail >"$work/form.out" 2>"$work/form.err" &
  form_pid=$!
  win=$(xdotool search --sync --onlyvisible --name '^Click Test$' | head -n 1)
}
# click N: a click on Button1, then the Nth error box it opens (for up to 10 s).
click() {
  n=$1
  xdotool mousemove --window "$win" 57 162 click 1
  for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name '^form-program$' 2>/dev/null | head -n 1)
    [ -n "$box" ] && [ "$(crlf "$work/form.out" | grep -c '^box$')" = "$n" ] && return 0
    sleep 0.1
  done
  fail "click $n: no error box (stdout: $(crlf "$work/form.out"))"
  return 1
}
# answer KEY: the key on the box, which then goes (for up to 10 s): unmapped or
# destroyed. (A search by name fails now and then while windows go.)
answer() {
  xdotool windowactivate --sync "$box" key "$1"
  for _ in $(seq 100); do
    xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || return 0
    sleep 0.1
  done
  fail "$1 did not close the error box"
}
ended_with() {  # CODE WHAT
  for _ in $(seq 100); do kill -0 "$form_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$form_pid" 2>/dev/null; then
    fail "$2: the program still runs"
    "$runner" wineserver -k
  fi
  wait "$form_pid"
  code=$?
  [ "$code" = "$1" ] || fail "$2: exit code $code, not $1 (stderr: $(crlf "$work/form.err"))"
}

# Three clicks in quick succession (within the double-click time) click three times.
"$runner" "$form" >"$work/form.out" 2>"$work/form.err" &
form_pid=$!
win=$(xdotool search --sync --onlyvisible --name '^Click Test$' | head -n 1)
xdotool mousemove --window "$win" 57 162 click --repeat 3 --delay 100 1
for _ in $(seq 100); do [ "$(crlf "$work/form.out" | grep -c '^click$')" -ge 3 ] && break; sleep 0.1; done
"$runner" "$probe" 'Click Test' close >/dev/null 2>"$work/probe.err" || fail "close: $(cat "$work/probe.err")"
ended_with 0 "quick clicks"
[ "$(crlf "$work/form.out" | tr '\n' ' ')" = "click click click " ] ||
  fail "three quick clicks: stdout is \"$(crlf "$work/form.out")\", not three clicks"

start_form
click 1 && answer Escape
ended_with 1 "Cancel"

start_form
click 1 && answer Return
kill -0 "$form_pid" 2>/dev/null || fail "OK ended the program"
click 2 && answer Return
"$runner" "$probe" 'Click Test' close >/dev/null 2>"$work/probe.err" || fail "close: $(cat "$work/probe.err")"
ended_with 0 "OK, then closing"
[ "$(crlf "$work/form.out" | tr '\n' ' ')" = "click box click box " ] ||
  fail "OK: stdout is \"$(crlf "$work/form.out")\", not two clicks and two boxes"

# Killing sky.exe. The prefix's temporary folders are listed before and after;
# a process of ours is one that runs sky.exe in this prefix.
temp_files() {
  find "$SKY_WINEPREFIX/drive_c/users" -path '*/Temp/*' 2>/dev/null | sort
  find "$SKY_WINEPREFIX/drive_c/windows/temp" -mindepth 1 2>/dev/null | sort
}
ours() {
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ" | grep -qx "WINEPREFIX=$SKY_WINEPREFIX" &&
        tr '\0' ' ' <"$p/cmdline" | grep -q 'sky\.exe' && echo "${p#/proc/}"; } 2>/dev/null
  done
}
temp_files >"$work/temp.before"
# kill_sky MOMENT HOW: starts sky.exe, waits for MOMENT (start: 0.3 s after
# the start, window: its window shown, ticking: 1 s after a click), kills it HOW.
kill_sky() {
  "$runner" "$sky" >/dev/null 2>&1 &
  sky_pid=$!
  case $1 in
    start) sleep 0.3 ;;
    window) xdotool search --sync --onlyvisible --name '^Form1$' >/dev/null ;;
    ticking)
      w=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
      xdotool mousemove --window "$w" 52 436 click 1
      sleep 1 ;;
  esac
  case $2 in
    kill) kill -KILL "$sky_pid"; wait "$sky_pid" 2>/dev/null ;;
    terminate) "$runner" "$driver" Form1 terminate 2>"$work/driver.err" || fail "$1 $2: $(cat "$work/driver.err")" ;;
  esac
  wait "$sky_pid"
  for _ in $(seq 50); do
    [ -z "$(ours)" ] && ! xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  [ -z "$(ours)" ] || fail "$1 $2: processes of sky.exe are left: $(ours)"
  ! xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 || fail "$1 $2: its window is left"
  temp_files >"$work/temp.after"
  cmp -s "$work/temp.before" "$work/temp.after" ||
    fail "$1 $2: files left in the temporary folder: $(comm -13 "$work/temp.before" "$work/temp.after")"
}
kill_sky start kill
kill_sky window kill
kill_sky ticking kill
kill_sky window terminate
kill_sky ticking terminate
"$runner" "$sky" >"$work/sky.out" 2>&1 &
sky_pid=$!
"$runner" "$probe" Form1 close >/dev/null 2>"$work/probe.err" || fail "after the kills: $(cat "$work/probe.err")"
wait "$sky_pid"
code=$?
[ "$code" = 0 ] || fail "after the kills: sky.exe ended with $code: $(cat "$work/sky.out")"

[ $status -eq 0 ] && echo "refused window and class: one line and exit code 1; the error box: Cancel 1, OK goes on; killed sky.exe leaves nothing and starts again"
exit $status
