#!/usr/bin/env bash
# Runs every benchmark of a build directory (default: build), then prints a
# summary of each figure against its floor or peer, and what the window
# costs under a virtual X server (CPU of the program and the server per
# presented frame, and from a tap to the picture; skipped without Xvfb or
# without a window build).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
found=0
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true --benchmark_out="$results/$(basename "$b").json" \
    --benchmark_out_format=json
done
[ $found -eq 1 ] || { echo "no benchmarks built in $build/bench"; exit 0; }
python3 "$here/bench_summary.py" "$results"/*.json
echo "== window cost"
python3 "$here/window_cost.py" "$build" 3
echo "== window tap"
python3 "$here/window_tap.py" "$build" 3
