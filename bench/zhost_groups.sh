#!/bin/sh
# zhost thicken on generated grids of 100K and 1M quads, each quad in a group of its own (as CAD
# exports name every part): the whole run, from the OBJ to an OBJ and to a document, through the
# generator with --only one group and 101 groups (the most the generator links), and through the
# tool with those groups. Prints the median wall seconds of TRIES runs (3 unless the environment
# says otherwise), the microseconds per group and the peak resident memory of the last run.
# Usage: bench/zhost_groups.sh [RELEASE_DIR]      (default build/release, built by `make bench`)
set -eu
release=${1:-build/release}
tries=${TRIES:-3}
zhost="$release/zhost/zhost"
work="$release/bench-data"
mkdir -p "$work"
for quads in 100000 1000000; do
  grouped="$work/groups-$quads.obj"
  if [ ! -f "$grouped" ]; then
    "$zhost" example grid "$work/grid-$quads.obj" --quads "$quads" >/dev/null
    awk '/^f / { print "g part" groups++ } { print }' "$work/grid-$quads.obj" >"$grouped"
  fi
done

# The --only options naming 101 groups spread over the first groups of a file.
spread=$(awk 'BEGIN { for (i = 0; i < 101; ++i) printf " --only part%d", i * 971 }')

# Runs one thickening tries times; prints its row.
run() {
  quads=$1
  groups=$(grep -c '^g ' "$work/groups-$quads.obj")
  name=$2
  shift 2
  : >"$work/seconds"
  try=0
  while [ "$try" -lt "$tries" ]; do
    echo 0 >"$work/peak"
    measure=""
    [ -x /usr/bin/time ] && measure="/usr/bin/time -f %M -o $work/peak"
    start=$(date +%s.%N)
    $measure "$zhost" thicken "$work/groups-$quads.obj" "$@" --quiet
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ print $2 - $1 }' >>"$work/seconds"
    try=$((try + 1))
  done
  sort -n "$work/seconds" | awk -v groups="$groups" -v name="$name" -v peak="$(cat "$work/peak")" '
    { seconds[NR] = $1 }
    END {
      median = seconds[int((NR + 1) / 2)]
      printf "%8d %-28s %9.3f %9.3f %9d\n", groups, name, median, median * 1e6 / groups, peak / 1024
    }'
}

echo "whole runs on quads each in a group of its own: median seconds, microseconds per group, peak MiB"
printf '%8s %-28s %9s %9s %9s\n' groups run seconds us_group peak_mib
for quads in 100000 1000000; do
  run "$quads" "obj to obj" "$work/groups-out.obj"
  run "$quads" "obj to document" "$work/groups-out.vdoc"
  run "$quads" "obj to obj, --only 1" "$work/groups-out.obj" --only part7
  run "$quads" "obj to obj, --only 101" "$work/groups-out.obj" $spread
  run "$quads" "obj to document, --only 101" "$work/groups-out.vdoc" $spread
  run "$quads" "tool, obj to obj" "$work/groups-out.obj" --front tool
  run "$quads" "tool, obj to obj, --only 101" "$work/groups-out.obj" --front tool $spread
done
