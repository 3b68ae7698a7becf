#!/usr/bin/env bash
# The list of the tick's routines (shell/tick-path.ld) holds: each routine it
# names is still a routine of the sources, and every one that kept code of its
# own in the program (the compiler may have inlined it everywhere) lies in the
# tick section, but for its cold part, which the compiler moves away on purpose.
#   tick-path-test.sh PROGRAM TICK_PATH_LD SOURCE_DIR
set -u
program=$1 script=$2 sources=$3
read -r start size < <(readelf -SW "$program" | sed -n 's/.* \.text\.tick  *PROGBITS  *\([0-9a-f]*\) [0-9a-f]* \([0-9a-f]*\) .*/\1 \2/p')
[ -n "${start:-}" ] || { echo "FAIL: no .text.tick section in $program"; exit 1; }
symbols=$(nm --defined-only "$program" | awk '$2 ~ /^[tTwW]$/ && $3 !~ /\.cold$/ {print $1, $3}')
status=0
while read -r pattern; do
  # The routine's name and its class, from the pattern demangled as if it took
  # no arguments: each must still be a word of the same source file.
  if [[ $pattern == _Z* ]]; then
    routine=$(c++filt "${pattern%\*}v" | sed 's/(anonymous namespace):://; s/(.*//; s/<[^>]*>//g')
  else
    routine=$pattern  # a C function
  fi
  name=${routine##*::} class=${routine%::*}
  [ "$class" = "$routine" ] && class=$name
  if ! grep -rlw --include='*.cpp' --include='*.h' -e "$name" "$sources/toolkit" "$sources/scene" |
       xargs -r grep -lw -e "$class" | grep -q .; then
    echo "FAIL: $pattern: no routine $routine in the sources"; status=1
  fi
  while read -r address symbol; do
    # shellcheck disable=SC2053
    [[ $symbol == $pattern ]] || continue
    if (( 16#$address < 16#$start || 16#$address >= 16#$start + 16#$size )); then
      echo "FAIL: $symbol lies outside the tick section"; status=1
    fi
  done <<<"$symbols"
done < <(sed -n 's/^ *\*(\.text\.\(.*\))$/\1/p' "$script")
[ $status -eq 0 ] && echo "every routine of the tick path is in its section"
exit $status
