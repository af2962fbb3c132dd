#!/bin/sh
# zhost drag on generated wavy grids of 64K and 1M quads with UVs, at 1, 2, 4 and 8 threads: a drag
# of 30 steps of the modeling tool against one apply of it with the same offset. Prints the
# milliseconds of an apply (the best of three runs), of a drag step (the drag's mean) and their ratio;
# a step restores the objects from their copies and thickens them again, so it should cost no more
# than 1.2 applies.
# Usage: bench/zhost_drag.sh [RELEASE_DIR]      (default build/release, built by `make bench`)
set -eu
release=${1:-build/release}
zhost="$release/zhost/zhost"
work="$release/bench-data"
mkdir -p "$work"
for quads in 65536 1048576; do
  [ -f "$work/grid-$quads.obj" ] || "$zhost" example grid "$work/grid-$quads.obj" --quads "$quads"
done
# Thirty steps of one pixel at 0.2 units a pixel: the drag ends at offset 6, as the apply runs.
steps=$(awk 'BEGIN { for (i = 0; i < 30; ++i) printf "%s1", (i ? "," : "") }')

# The first value of key in a --json summary.
value() {
  echo "$1" | tr -d '{}"' | tr ',' '\n' | awk -F: -v key="$2" '$(NF - 1) == key { print $NF; exit }'
}

echo "milliseconds of one apply and of one drag step (30 steps)"
printf '%9s %7s %10s %10s %7s\n' polygons threads apply step ratio
for threads in 1 2 4 8; do
  for quads in 65536 1048576; do
    grid="$work/grid-$quads.obj"
    apply=""
    for run in 1 2 3; do
      json=$("$zhost" thicken "$grid" "$work/apply-$quads.obj" --front tool --offset 6 --threads "$threads" --json)
      seconds=$(value "$json" apply_seconds)
      apply=$(echo "$apply $seconds" | awk '{ best = $1; for (i = 2; i <= NF; ++i) if ($i < best) best = $i; print best }')
    done
    drag=$("$zhost" drag "$grid" "$work/drag-$quads.obj" --steps "$steps" --scale 0.2 --threads "$threads" --json)
    step=$(value "$drag" step_seconds)
    polygons=$(value "$drag" polygons)
    echo "$polygons $threads $apply $step" |
      awk '{ printf "%9d %7d %10.2f %10.2f %7.2f\n", $1, $2, $3 * 1000, $4 * 1000, $4 / $3 }'
  done
done
