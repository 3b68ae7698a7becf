#!/bin/sh
# A footprint tool (ellipse-footprint, or gdi-footprint on Windows) against
# reference lines, sizes at its limits, its exit code 2 on bad input, and 4 when
# its output is lost.
#   footprint-tool-test.sh TOOL REFERENCE_DIR [RUNNER]
# RUNNER, when given, runs the tool (a compatibility layer for a Windows build).
tool=$1
ref=$2
runner=${3:-}
tool_name=$(basename "$tool" .exe)
if [ ! -d "$ref" ]; then
  echo "FAIL: GDI reference data not found at $ref"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Sizes: well-formed, eccentric with empty rows, thin, 1 x 1, and a scene size.
# (The platform's own GDI is held to every reference line by gdi-reference-test.sh.)
[ "$tool_name" = gdi-footprint ] || for pen in clear solid; do
  grep -E "^e $pen (7 5|48 13|3 25|4 40|2 5|17 1|1 1|33 47):" "$ref/ellipse-$pen.txt" > "$work/want"
  grep -E "^e $pen (80 40|100 100):" "$ref/ellipse-scene-sizes.txt" >> "$work/want"
  sed 's/^e [a-z]* \([0-9]*\) \([0-9]*\):.*/\1 \2/' "$work/want" | $runner "$tool" $pen > "$work/got"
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
  printf '%s' "$input" | timeout 20 $runner "$tool" "$@" > /dev/null 2> "$work/err"  # a huge size taken would run for hours
  code=$?
  if [ $code -ne 2 ]; then echo "FAIL: $name: exit code $code, expected 2"; status=1; fi
  if ! grep -q "^usage: $tool_name" "$work/err"; then
    echo "FAIL: $name: no usage line on stderr"; status=1
  fi
}
expect_usage "no argument" "5 5
"
expect_usage "unknown pen" "5 5
" dashed
expect_usage "two arguments" "5 5
" clear solid
expect_usage "one number" "5
" solid
expect_usage "extra word" "5 5 5
" clear

# A bad line is named by its number, after the lines before it were printed.
expect_bad_line() {  # name, input, line number
  expect_usage "$1" "$2" solid
  if ! grep -q "^$tool_name: line $3: " "$work/err"; then
    echo "FAIL: $1: line $3 is not named: $(head -c 300 "$work/err")"; status=1
  fi
}
expect_bad_line "unparsable line" "5 x
" 1
expect_bad_line "zero width" "0 5
" 1
expect_bad_line "negative height" "5 -3
" 1
expect_bad_line "bad line after good ones" "5 5
6 6
seven 7
" 3
expect_bad_line "empty line" "5 5

" 2
expect_bad_line "number past int64" "5 5
99999999999999999999 5
" 2
expect_bad_line "a line too long to hold a size" "1 $(printf '%0200d' 1)
" 1
expect_bad_line "width past 65536" "65537 1
" 1
expect_bad_line "height past 65536" "2 2
1 65537
" 2
expect_bad_line "area past 2^26" "8193 8192
" 1
expect_bad_line "area past 2^26, other way" "8192 8193
" 1
expect_bad_line "the size that used to run for ever" "16777216 16777216
" 1

# Sizes at the limits: one line each, every row described.
for size in "65536 1" "1 65536" "8192 8192"; do
  printf '%s\n' "$size" | $runner "$tool" clear > "$work/got" 2> "$work/err"
  code=$?
  rows=$(cut -d: -f2 "$work/got" | wc -w)
  if [ $code -ne 0 ] || [ "$(wc -l < "$work/got")" -ne 1 ] || [ "$rows" -ne "${size#* }" ]; then
    echo "FAIL: $size: exit code $code, $(wc -l < "$work/got") lines, $rows rows"; status=1
  fi
done

# Output that is lost, or input that cannot be read: a line naming what failed
# and exit code 4, never success. The full disk is a file-size limit of 16 KB
# met with the limit's signal ignored, so that the write fails as on a full disk.
expect_lost() {  # name, what it cannot do, a shell command running "$tool"
  name=$1; want=$2
  tool="$tool" work="$work" sh -c "$3" 2> "$work/err"
  code=$?
  if [ $code -ne 4 ]; then echo "FAIL: $name: exit code $code, expected 4"; status=1; fi
  if ! grep -q "^$tool_name: cannot $want" "$work/err"; then
    echo "FAIL: $name: no line saying it cannot $want: $(head -c 300 "$work/err")"; status=1
  fi
}
if [ -z "$runner" ]; then  # the compatibility layer has devices and descriptors of its own
  expect_lost "output to a full device" "write the output" 'echo "5 5" | "$tool" clear > /dev/full'
  expect_lost "a closed stdout" "write the output" 'echo "5 5" | "$tool" clear >&-'
  expect_lost "a full disk after 16 KB" "write the output" \
    'trap "" XFSZ; ulimit -f 16; yes "2000 2000" | head -n 20 | "$tool" solid > "$work/full"'
  expect_lost "a folder as stdin" "read the input" '"$tool" solid < "$work"'
fi

[ $status -eq 0 ] && echo "$tool_name: all checks passed"
exit $status
