#!/bin/sh
# zhost thicken --json on generated wavy grids of 64K and 1M quads with UVs, at 1, 2, 4 and 8 threads:
# prints each stage's time per input polygon in microseconds, and how 1M compares with 64K for
# convert + thicken + write back (the module's share of a run).
# Usage: bench/zhost_thicken.sh [RELEASE_DIR]      (default build/release, built by `make bench`)
set -eu
release=${1:-build/release}
zhost="$release/zhost/zhost"
work="$release/bench-data"
mkdir -p "$work"
for quads in 65536 1048576; do
  [ -f "$work/grid-$quads.obj" ] || "$zhost" example grid "$work/grid-$quads.obj" --quads "$quads"
done

# Prints one table row from a --json summary: input polygons, then each stage per polygon.
row() {
  echo "$2" | tr -d '{}"' | tr ',' '\n' | awk -F: -v threads="$1" '
    { key = $(NF - 1); value = $NF }
    key == "polygons" && polygons == "" { polygons = value }
    key == "load" || key == "convert" || key == "thicken" || key == "write_back" || key == "save" || key == "total" {
      seconds[key] = value
    }
    END {
      us = 1e6 / polygons
      module = (seconds["convert"] + seconds["thicken"] + seconds["write_back"]) * us
      printf "%9d %7d %9.3f %9.3f %9.3f %10.3f %9.3f %9.3f %11.3f\n", polygons, threads,
        seconds["load"] * us, seconds["convert"] * us, seconds["thicken"] * us, seconds["write_back"] * us,
        seconds["save"] * us, seconds["total"] * us, module
    }'
}

echo "microseconds per input polygon"
printf '%9s %7s %9s %9s %9s %10s %9s %9s %11s\n' polygons threads load convert thicken write_back save total module
for threads in 1 2 4 8; do
  for quads in 65536 1048576; do
    row "$threads" "$("$zhost" thicken "$work/grid-$quads.obj" "$work/out-$quads.obj" --offset 5 --threads "$threads" --json)"
  done
done
