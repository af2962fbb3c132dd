#!/bin/sh
# zhost thicken --json on generated wavy grids of 64K, 256K and 1M quads with UVs in 8 x 8 islands (so
# with UV seams, as modelled meshes have), at 1, 2, 4 and 8 threads, each in rows and shuffled (points
# and faces in a random order, as exported meshes often come):
# prints each stage's time per input polygon in microseconds and the peak resident memory, and
# the module's share of a run (convert + thicken + write back), for comparing 1M with 64K and 256K,
# and the load and save speeds in MB of text per second. Each row gives the median of each column over
# TRIES runs (5 unless the environment says otherwise).
# Usage: bench/zhost_thicken.sh [RELEASE_DIR]      (default build/release, built by `make bench`)
set -eu
release=${1:-build/release}
tries=${TRIES:-5}
zhost="$release/zhost/zhost"
work="$release/bench-data"
mkdir -p "$work"
for quads in 65536 262144 1048576; do
  [ -f "$work/grid-$quads-seams.obj" ] ||
    "$zhost" example grid "$work/grid-$quads-seams.obj" --quads "$quads" --uv-islands 8
  [ -f "$work/grid-$quads-seams-shuffled.obj" ] ||
    "$zhost" example grid "$work/grid-$quads-seams-shuffled.obj" --quads "$quads" --shuffle 7 --uv-islands 8
done

# Prints one table row from a --json summary: input polygons, then each stage per polygon, then
# the peak resident memory in MiB, then the load speed of the input's $5 bytes and the save speed of
# the output's $6 bytes (MB of text per second).
row() {
  echo "$3" | tr -d '{}"' | tr ',' '\n' | awk -F: -v threads="$1" -v order="$2" -v peak="$4" -v loaded="$5" -v saved="$6" '
    { key = $(NF - 1); value = $NF }
    key == "polygons" && polygons == "" { polygons = value }
    key == "load" || key == "convert" || key == "thicken" || key == "write_back" || key == "save" || key == "total" {
      seconds[key] = value
    }
    END {
      us = 1e6 / polygons
      module = (seconds["convert"] + seconds["thicken"] + seconds["write_back"]) * us
      printf "%9d %8s %7d %9.3f %9.3f %9.3f %10.3f %9.3f %9.3f %11.3f %9d %9.1f %9.1f\n", polygons, order, threads,
        seconds["load"] * us, seconds["convert"] * us, seconds["thicken"] * us, seconds["write_back"] * us,
        seconds["save"] * us, seconds["total"] * us, module, peak / 1024, loaded / seconds["load"] / 1e6,
        saved / seconds["save"] / 1e6
    }'
}

# Runs one thickening TRIES times; prints the median of each column of its rows (peak 0 where GNU
# time is not installed).
run() {
  : >"$work/rows"
  try=0
  while [ "$try" -lt "$tries" ]; do
    echo 0 >"$work/peak"
    measure=""
    [ -x /usr/bin/time ] && measure="/usr/bin/time -f %M -o $work/peak"
    summary=$($measure "$zhost" thicken "$work/$3.obj" "$work/out-$3.obj" --offset 5 --threads "$1" --json)
    row "$1" "$2" "$summary" "$(cat "$work/peak")" "$(wc -c <"$work/$3.obj")" "$(wc -c <"$work/out-$3.obj")" >>"$work/rows"
    try=$((try + 1))
  done
  awk '
    { for (i = 1; i <= NF; ++i) cell[NR, i] = $i; columns = NF }
    END {
      for (i = 1; i <= columns; ++i) {
        n = 0
        for (r = 1; r <= NR; ++r) sorted[++n] = cell[r, i]
        if (i != 2) for (a = 2; a <= n; ++a) for (b = a; b > 1 && sorted[b - 1] + 0 > sorted[b] + 0; --b) {
          t = sorted[b]; sorted[b] = sorted[b - 1]; sorted[b - 1] = t
        }
        median[i] = sorted[int((n + 1) / 2)]
      }
      printf "%9d %8s %7d %9.3f %9.3f %9.3f %10.3f %9.3f %9.3f %11.3f %9d %9.1f %9.1f\n", median[1], median[2],
        median[3], median[4], median[5], median[6], median[7], median[8], median[9], median[10], median[11],
        median[12], median[13]
    }' "$work/rows"
}

echo "microseconds per input polygon; peak resident memory in MiB; load and save in MB of text per second"
printf '%9s %8s %7s %9s %9s %9s %10s %9s %9s %11s %9s %9s %9s\n' polygons order threads load convert thicken write_back \
  save total module peak_mib load_mbps save_mbps
for threads in 1 2 4 8; do
  for quads in 65536 262144 1048576; do
    run "$threads" rows "grid-$quads-seams"
    run "$threads" shuffled "grid-$quads-seams-shuffled"
  done
done
