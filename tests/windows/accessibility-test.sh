#!/bin/sh
# The program's windows as Windows' assistive technology sees them, read and
# pressed by accessibility-client.exe (the platform's own MSAA and UI
# Automation clients) under the compatibility layer on a private Xvfb with
# openbox:
# - sky.exe's client object (AccessibleObjectFromWindow(OBJID_CLIENT)) is
#   Form1 over the whole client area where ClientToScreen puts it, holding the
#   push button Button1 (focusable and focused, default action "Press") and the
#   pane PaintBox1, each where it is drawn, also once the window has moved;
#   Button1's default action paints
#   the scene (the pixels of the headless first press outside the cloud's band);
# - the UI Automation tree through the flat API: a Window with a Button and
#   a Pane, their names and keyboard focus (wine 8.0 answers E_NOTIMPL for
#   every bounding rectangle; a layer that reads them must find them right);
# - 200 presses asked for at once are each a click, none lost;
# - the error box (a click handler's error in form-program.exe) announces
#   itself with EVENT_SYSTEM_DIALOGSTART and the focus on OK with
#   EVENT_OBJECT_FOCUS; it is a dialog named by its caption with its whole text
#   as description and as a label, the error icon, OK (focused) and Cancel; a
#   press of the owner's button while it is open is dropped, as a click there
#   would be; the focus asked for (accSelect) moves to the button; OK goes on, Cancel ends the program with exit code 1; its
#   object, asked after the box has gone, answers CO_E_OBJNOTCONNECTED.
#   accessibility-test.sh SKY.EXE CLIENT.EXE FORM-PROGRAM.EXE WINDOW-PROBE.EXE WINE-RUN FIRST-PRESS.PNG
sky=$1
client=$2
form=$3
probe=$4
runner=$5
golden=$6
export SKY_WINEPREFIX="$(dirname "$runner")/wineprefix-display"
. "$(dirname "$0")/display-session.sh"
status=0
fail() { echo "FAIL: $*"; status=1; }
crlf() { tr -d '\r' <"$1"; }  # text written on Windows ends lines in CR LF
ask() {  # NAME ARGUMENTS...: the client's answer in $work/NAME.out
  name=$1
  shift
  "$runner" "$client" "$@" >"$work/$name.raw" 2>"$work/$name.err" || fail "$name: $(cat "$work/$name.err")"
  crlf "$work/$name.raw" >"$work/$name.out"
}
# expect NAME LINE: the client's answer NAME has exactly this line.
expect() {
  grep -qxF -- "$2" "$work/$1.out" || fail "$1: no line \"$2\" in:
$(cat "$work/$1.out")"
}

"$runner" "$sky" >"$work/sky.out" 2>&1 &
sky_pid=$!
ask tree tree Form1 Button1
set -- $(sed -n 's/^client //p' "$work/tree.out")
x=${1:-0} y=${2:-0}
expect tree "object 0 client $x $y 625 458 sizeable | Form1 |  | "
expect tree "object 1 pushbutton $((x + 15)) $((y + 424)) 75 25 focusable focused | Button1 | Press | "
expect tree "object 1 pane $((x + 15)) $((y + 9)) 597 400 | PaintBox1 |  | "
[ "$(grep -c '^object' "$work/tree.out")" = 3 ] || fail "tree: not three objects"
# Moved by the platform, every object is where it is drawn now.
ask moved move Form1 40 30
expect moved "object 0 client $((x + 40)) $((y + 30)) 625 458 sizeable | Form1 |  | "
expect moved "object 1 pushbutton $((x + 55)) $((y + 454)) 75 25 focusable focused | Button1 | Press | "
# The client area inside the window's frame (GetWindowRect).
set -- $(sed -n 's/^window //p' "$work/tree.out")
[ "${1:-0}" -le "$x" ] && [ "${2:-0}" -le "$y" ] && [ "$((x + 625))" -le "${3:-0}" ] && [ "$((y + 458))" -le "${4:-0}" ] ||
  fail "tree: the client area at ($x, $y) is not inside the frame (${1:-?}, ${2:-?}, ${3:-?}, ${4:-?})"

# The paint box before and after the press (as window-test.sh reads it).
win=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
paint_box() { xwd -id "$win" -silent | convert xwd:- -crop 597x400+15+9 +repage "$work/$1.png"; }
rows_differ() {
  h=$(($3 - $2 + 1))
  compare -metric AE "$work/$1.png[597x${h}+0+$2]" "$golden[597x${h}+0+$2]" null: 2>&1
}
ask press press Form1 Button1
expect press "pressed 1 refused 0"
for _ in $(seq 100); do
  paint_box after
  [ "$(rows_differ after 0 39)" = 0 ] && [ "$(rows_differ after 100 399)" = 0 ] && break
  sleep 0.1
done
[ "$(rows_differ after 0 39)" = 0 ] && [ "$(rows_differ after 100 399)" = 0 ] ||
  fail "press: the scene differs from the first press in $(rows_differ after 100 399) pixels below the band"
"$runner" "$probe" Form1 close >/dev/null 2>&1
wait "$sky_pid" || fail "sky.exe ended with $?: $(cat "$work/sky.out")"

# The UI Automation tree, read once from a fresh sky.exe. wine 8.0 now and
# then deadlocks in its own provider thread as it answers (seen as a thread
# of the layer's that ends while the next starts); a read that has not ended
# in 40 s is given up with everything in the prefix, and made once more.
uia_read() {
  "$runner" "$sky" >"$work/sky.out" 2>&1 &
  sky_pid=$!
  if ! timeout 40 "$runner" "$client" uia Form1 >"$work/uia.raw" 2>"$work/uia.err"; then
    "$runner" wineserver -k
    wait "$sky_pid"
    return 1
  fi
  crlf "$work/uia.raw" >"$work/uia.out"
  "$runner" "$probe" Form1 close >/dev/null 2>&1
  wait "$sky_pid" || fail "uia: sky.exe ended with $?: $(cat "$work/sky.out")"
}
uia_read || uia_read || fail "uia: no answer twice: $(cat "$work/uia.err")"
# Every rectangle is the one MSAA gave, or wine's E_NOTIMPL for all of them.
sed -i 's/ error 0x80004001 / - /' "$work/uia.out"
if grep -q '^uia 0 50032 - ' "$work/uia.out"; then r0=- r1=- r2=-; else
  r0="$x $y 625 458" r1="$((x + 15)) $((y + 424)) 75 25" r2="$((x + 15)) $((y + 9)) 597 400"
fi
expect uia "uia 0 50032 $r0 0 0 | Form1"
expect uia "uia 1 50000 $r1 1 1 | Button1"
expect uia "uia 1 50033 $r2 0 0 | PaintBox1"

# clicks N: form-program's stdout has N clicks (for up to 10 s).
clicks() {
  for _ in $(seq 100); do [ "$(crlf "$work/form.out" | grep -c '^click$')" -ge "$1" ] && break; sleep 0.1; done
  crlf "$work/form.out" | grep -c '^click$'
}
"$runner" "$form" >"$work/form.out" 2>&1 &
form_pid=$!
ask flood press 'Click Test' Button1 200
set -- $(sed -n 's/^pressed //p' "$work/flood.out")
accepted=${1:-0}
[ "$(clicks "$accepted")" = "$accepted" ] && [ "$accepted" -gt 0 ] ||
  fail "flood: $accepted presses accepted, $(clicks "$accepted") clicks"
"$runner" "$probe" 'Click Test' close >/dev/null 2>&1
wait "$form_pid" || fail "flood: form-program ended with $?"

# box ANSWER CODE: the error box read and answered; the program's exit code once it ends.
box() {
  "$runner" "$form" fail >"$work/form.out" 2>&1 &
  form_pid=$!
  ask "box-$1" dialog 'Click Test' Button1 "$1"
  text='Button1 failed.\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.'
  for line in dialogstart "focus OK" "during accepted" "focused $1" dialogend \
    "object 1 statictext 178 158 248 60 | $text |  | " "object 1 graphic 134 158 32 32 | Error |  | " \
    "object 1 pushbutton 256 242 75 25 focusable focused | OK | Press | " \
    "object 1 pushbutton 339 242 75 25 focusable | Cancel | Press | "; do
    expect "box-$1" "$line"
  done
  # The text is the static text's alone, so that a screen reader says it once.
  grep '^object 0 dialog ' "$work/box-$1.out" | grep -qF -- "| form-program |  | " ||
    fail "box $1: no dialog named form-program"
}
box OK
expect box-OK "after 0x800401FD"
[ "$(crlf "$work/form.out" | tr '\n' ' ')" = "click box " ] ||
  fail "OK: stdout is \"$(crlf "$work/form.out")\", not one click and one box"
kill -0 "$form_pid" 2>/dev/null || fail "OK ended the program"
"$runner" "$probe" 'Click Test' close >/dev/null 2>&1
wait "$form_pid" || fail "OK, then closing: exit code $?"
box Cancel
wait "$form_pid"
code=$?
[ "$code" = 1 ] || fail "Cancel: exit code $code, not 1"

[ $status -eq 0 ] && echo "MSAA: Form1, Button1 and PaintBox1 where drawn; Press paints the scene; 200 presses, $accepted clicks; the error box announced, read, answered, and its object disconnected; UIA: Window, Button, Pane"
exit $status
