#!/usr/bin/env bash
# Fuzzes the world-map loader, the bitmaps.def loader, the key-script
# parser, the tables loader and the player's walk, each for FUZZ_SECONDS
# (default 30) on its committed seed corpus (tests/corpus/<name>).  New
# inputs go to corpora in the build directory, never into the tree.  Exits 0
# when no target found a fault.  FUZZ_TARGETS picks some of them.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=${FUZZ_TARGETS:-"worldmap bitmaps keyscript tables walk"}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMAZEWALK_FUZZ=ON -DMAZEWALK_TESTS=ON -DMAZEWALK_BENCH=OFF -DMAZEWALK_WERROR=ON >/dev/null
cmake --build build-fuzz -j4 --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)

for t in $targets; do
  work=build-fuzz/corpus-$t
  mkdir -p "$work" "build-fuzz/artifacts-$t"
  # The walk grows its inputs at once: longer inputs are longer walks.
  options=(-max_len=26000)
  [ "$t" = walk ] && options=(-max_len=600 -len_control=0)
  echo "fuzz_$t: ${FUZZ_SECONDS:-30} s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/tests/fuzz_$t" -max_total_time="${FUZZ_SECONDS:-30}" "${options[@]}" \
    -artifact_prefix="build-fuzz/artifacts-$t/" "$work" "tests/corpus/$t"
done
