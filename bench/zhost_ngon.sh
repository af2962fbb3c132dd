#!/bin/sh
# zhost thicken --json of single large n-gons at 8 threads: a sawtooth lying along an axis and turned
# 10 and 45 degrees, a comb turned 45 degrees and a double spiral, each one OBJ face of 100K and 1M
# corners, and a square plate with 10,000 square holes kept in a document (OBJ has no holes): prints
# each stage's seconds and the whole run, the smallest of TRIES runs (3 unless the environment says
# otherwise). Reading, thickening (the offset n-gon is cut again) and the writer's check of the face
# each cut the n-gon. ZHOST=path runs another zhost on the same inputs.
# Usage: bench/zhost_ngon.sh [RELEASE_DIR]      (default build/release, built by `make bench`)
set -eu
release=${1:-build/release}
tries=${TRIES:-3}
zhost=${ZHOST:-"$release/zhost/zhost"}
work="$release/bench-data/ngon"
mkdir -p "$work"
[ -f "$work/holes-10000.vdoc" ] || "$release/bench/bench_ngon_cut" --write-inputs "$work"

# Prints the smallest of each stage's seconds over TRIES runs of one thickening.
run() {
  try=0
  : >"$work/rows"
  while [ "$try" -lt "$tries" ]; do
    "$zhost" thicken "$work/$1" "$work/out-$1" --threads 8 --json | tr -d '{}"' | tr ',' '\n' |
      awk -F: '{ key = $(NF - 1); value = $NF }
        key == "load" || key == "convert" || key == "thicken" || key == "write_back" || key == "save" || key == "total" {
          printf "%s ", value } END { printf "\n" }' >>"$work/rows"
    try=$((try + 1))
  done
  awk -v name="$1" '
    { for (i = 1; i <= NF; ++i) if (NR == 1 || $i + 0 < low[i]) low[i] = $i + 0; columns = NF }
    END { printf "%-26s", name; for (i = 1; i <= columns; ++i) printf " %9.3f", low[i]; printf "\n" }' "$work/rows"
}

echo "seconds at 8 threads, the smallest of $tries runs"
printf '%-26s %9s %9s %9s %9s %9s %9s\n' input load convert thicken write_back save total
for corners in 100003 1000003; do
  for shape in sawtooth sawtooth-10 sawtooth-45 comb-45 double-spiral; do
    run "$shape-$corners.obj"
  done
done
run holes-10000.vdoc
