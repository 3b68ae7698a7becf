#!/bin/sh
# The platform's own GDI (gdi-footprint, Windows only) against every line of
# the reference footprints, both pens, the scene's sizes included.
#
# Known of the compatibility layer this runs on here (Debian 12's wine 8.0):
# in about one process in ten, a thin tall box (3 to 5 wide, 20 to 47 high)
# comes out with stray rows across the box, detached from the ellipse's body,
# in rows the reference leaves empty; a different few cases each run, and the
# same in every later draw of that size in that process. Any other process
# paints the reference footprint. So a case that differs is drawn again alone,
# in up to five new processes, and passes, named on the output, only if one
# of them agrees. That holds only where each process is laid out anew: with
# one fixed layout for all, the stray rows come back in more of the new
# processes (up to the fifth seen), so the tool runs with the random layout.
# There the layer fails to start a process now and then (exit code 1, nothing
# said), which the run of all cases tries once more.
#   gdi-reference-test.sh TOOL REFERENCE_DIR [RUNNER]
tool=$1
ref=$2
runner=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
sizes() { sed 's/^e [a-z]* \([0-9]*\) \([0-9]*\):.*/\1 \2/'; }
for pen in clear solid; do
  grep -h "^e $pen " "$ref/ellipse-$pen.txt" "$ref/ellipse-scene-sizes.txt" > "$work/want"
  for attempt in 1 2; do
    sizes < "$work/want" | SKY_WINE_RANDOM_LAYOUT=1 $runner "$tool" $pen > "$work/got" 2> "$work/err"
    code=$?
    [ $code -eq 1 ] && [ ! -s "$work/got" ] && [ ! -s "$work/err" ] || break
  done
  cat "$work/err" >&2
  if [ $code -ne 0 ]; then echo "FAIL: $pen exited with $code"; status=1; fi
  if [ "$(wc -l < "$work/got")" -ne "$(wc -l < "$work/want")" ]; then
    echo "FAIL: $pen: $(wc -l < "$work/got") lines for $(wc -l < "$work/want") cases"; status=1; continue
  fi
  # The cases that differ, each drawn again alone.
  diff "$work/want" "$work/got" | grep '^>' | cut -c3- > "$work/differ"
  while IFS= read -r line; do
    case=${line%%:*}
    grep "^$case:" "$work/want" > "$work/case"
    agreed=
    for try in 1 2 3 4 5; do
      echo "$line" | sizes | SKY_WINE_RANDOM_LAYOUT=1 $runner "$tool" $pen > "$work/alone"
      if cmp -s "$work/alone" "$work/case"; then agreed=$try; break; fi
    done
    if [ -n "$agreed" ]; then
      echo "$case: stray rows in the run of all cases; the reference footprint alone, at try $agreed"
    else
      echo "FAIL: $case differs from the reference, alone too:"
      cut -c1-300 "$work/case"
      cut -c1-300 "$work/alone"
      status=1
    fi
  done < "$work/differ"
  echo "$pen: $(wc -l < "$work/want") cases, $(wc -l < "$work/differ") drawn again alone"
done
exit $status
