#!/usr/bin/env bash
# sky-snapshot writes the whole client area; its paint-box part is the tests'
# golden picture, a count of ticks up to its limit of 100000 gives the picture
# of the same point of the cloud's pass, a missing folder is made, a failed
# write leaves no file, and bad arguments get the usage line and exit code 2.
set -u
tool=$1 golden=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$tool" --out "$out" press shot first tick 120 shot t120 || fail "a valid run failed"
for f in first t120; do
  [ "$(identify -format '%wx%h' "$out/$f.png")" = 625x458 ] || fail "$f.png is not 625x458"
done
convert "$out/first.png" -crop 597x400+15+9 +repage "$out/first-box.png"
[ "$(compare -metric AE "$out/first-box.png" "$golden/first-press.png" null: 2>&1)" = 0 ] ||
  fail "the paint box of first.png differs from the golden first press"
convert "$out/t120.png" -crop 597x400+15+9 +repage "$out/t120-box.png"
[ "$(compare -metric AE "$out/t120-box.png" "$golden/tick-120.png" null: 2>&1)" = 0 ] ||
  fail "the paint box of t120.png differs from the golden tick 120"

# Tick 100000 draws the cloud where tick 884 does: the first pass has 598
# ticks, every later one 698, and 100000 - 598 = 142 * 698 + 286.
"$tool" --out "$out" press tick 100000 shot limit || fail "tick 100000 was refused"
"$tool" --out "$out" press tick 884 shot same || fail "tick 884 failed"
[ "$(compare -metric AE "$out/limit.png" "$out/same.png" null: 2>&1)" = 0 ] ||
  fail "tick 100000 differs from tick 884"

# The folder is made when it is missing, parents and all; a file in its way is named.
"$tool" --out "$out/new/deeper" shot made || fail "a missing folder was not made"
[ -s "$out/new/deeper/made.png" ] || fail "no made.png in the folder made"
: > "$out/a-file"
"$tool" --out "$out/a-file/x" shot a 2>"$out/err" && fail "a file in the folder's way was accepted"
grep -q "^sky-snapshot: cannot make the folder $out/a-file/x: " "$out/err" ||
  fail "the folder is not named: $(cat "$out/err")"

# A disk that fills (a file-size limit, its signal ignored, fails the write as a
# full disk does): the run fails saying why, and leaves no file, empty or cut short.
(trap '' XFSZ; ulimit -f 1; exec "$tool" --out "$out/full" press shot big) 2>"$out/err" &&
  fail "a failed write was taken for success"
grep -q "^sky-snapshot: cannot write PNG file $out/full/big.png: " "$out/err" ||
  fail "the failed write is not said: $(cat "$out/err")"
[ -e "$out/full/big.png" ] && fail "the failed write left big.png behind"

# Names with control characters, and ticks that add up past the limit, are refused.
for name in "$(printf 'a\nb')" "$(printf 'a\033[2Jb')" "$(printf 'a\177')"; do
  "$tool" --out "$out" shot "$name" 2>"$out/err" && fail "accepted a shot name with a control character"
  grep -q '^usage: sky-snapshot' "$out/err" || fail "no usage line for a name with a control character"
done

for args in "" "--out" "press" "--out $out tick" "--out $out tick -1" "--out $out tick 2x" \
            "--out $out shot" "--out $out shot a/b" "--out $out jump" \
            "--out $out tick 100001" "--out $out press tick 2147483648" \
            "--out $out tick 1000000000000" "--out $out tick 9223372036854775807" \
            "--out $out tick 9223372036854775808" "--out $out tick 99999999999999999999999" \
            "--out $out press tick 100 tick 100001 shot x" \
            "--out $out tick 50000 tick 50000 tick 1" "--out $out tick 99999 press tick 2"; do
  # shellcheck disable=SC2086
  "$tool" $args 2>"$out/err" && fail "accepted: $args"
  rc=$?
  [ $rc = 2 ] || fail "exit code $rc for: $args"
  grep -q '^usage: sky-snapshot' "$out/err" || fail "no usage line for: $args"
done
echo "ok"
