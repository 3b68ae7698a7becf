#!/usr/bin/env bash
# Makes the README's pictures with sky-snapshot: the window after a press, and
# an animated GIF of a few seconds of drift assembled from its frames.
#   make-readme-pictures.sh SKY_SNAPSHOT OUTDIR
set -euo pipefail
snapshot=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=(--out "$work" press shot press)
for i in $(seq -w 0 239); do args+=(tick 1 shot "frame-$i"); done
"$snapshot" "${args[@]}"

mkdir -p "$out"
cp "$work/press.png" "$out/sky.png"
# A frame a tick, each shown for the tick's 30 ms (3 hundredths of a second, the
# unit of a GIF's delays), so that the cloud drifts as fast as in the program.
convert -delay 3 -loop 0 "$work"/frame-*.png -crop 597x130+15+9 +repage -layers Optimize "$out/sky-drift.gif"
echo "wrote $out/sky.png and $out/sky-drift.gif"
