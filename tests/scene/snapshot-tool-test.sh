#!/usr/bin/env bash
# sky-snapshot writes the whole client area; its paint-box part is the tests'
# golden picture, and bad arguments get the usage line and exit code 2.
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

for args in "" "--out" "press" "--out $out tick" "--out $out tick -1" "--out $out tick 2x" \
            "--out $out shot" "--out $out shot a/b" "--out $out jump"; do
  # shellcheck disable=SC2086
  "$tool" $args 2>"$out/err" && fail "accepted: $args"
  rc=$?
  [ $rc = 2 ] || fail "exit code $rc for: $args"
  grep -q '^usage: sky-snapshot' "$out/err" || fail "no usage line for: $args"
done
echo "ok"
