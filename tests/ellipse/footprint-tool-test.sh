#!/bin/sh
# ellipse-footprint against reference lines, and its exit code 2 on bad input.
#   footprint-tool-test.sh TOOL REFERENCE_DIR
tool=$1
ref=$2
if [ ! -d "$ref" ]; then
  echo "FAIL: GDI reference data not found at $ref"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Sizes: well-formed, eccentric with empty rows, thin, 1 x 1, and a scene size.
for pen in clear solid; do
  grep -E "^e $pen (7 5|48 13|3 25|4 40|2 5|17 1|1 1|33 47):" "$ref/ellipse-$pen.txt" > "$work/want"
  grep -E "^e $pen (80 40|100 100):" "$ref/ellipse-scene-sizes.txt" >> "$work/want"
  sed 's/^e [a-z]* \([0-9]*\) \([0-9]*\):.*/\1 \2/' "$work/want" | "$tool" $pen > "$work/got"
  code=$?
  if [ $code -ne 0 ]; then echo "FAIL: $pen exited with $code"; status=1; fi
  if [ "$(wc -l < "$work/want")" -lt 9 ]; then echo "FAIL: too few $pen reference lines"; status=1; fi
  if ! diff "$work/want" "$work/got" > "$work/diff"; then
    echo "FAIL: $pen footprints differ:"; cut -c1-200 "$work/diff"; status=1
  fi
done

# Bad input: a usage line on stderr and exit code 2.
expect_usage() {  # name, input, arguments...
  name=$1; input=$2; shift 2
  printf '%s' "$input" | "$tool" "$@" > /dev/null 2> "$work/err"
  code=$?
  if [ $code -ne 2 ]; then echo "FAIL: $name: exit code $code, expected 2"; status=1; fi
  if ! grep -q '^usage: ellipse-footprint' "$work/err"; then
    echo "FAIL: $name: no usage line on stderr"; status=1
  fi
}
expect_usage "no argument" "5 5
"
expect_usage "unknown pen" "5 5
" dashed
expect_usage "two arguments" "5 5
" clear solid
expect_usage "unparsable line" "5 x
" clear
expect_usage "one number" "5
" solid
expect_usage "extra word" "5 5 5
" clear
expect_usage "zero width" "0 5
" clear
expect_usage "negative height" "5 -3
" solid
expect_usage "bad line after good ones" "5 5
6 6
seven 7
" solid

[ $status -eq 0 ] && echo "ellipse-footprint: all checks passed"
exit $status
