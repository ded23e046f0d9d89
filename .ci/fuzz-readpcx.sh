#!/usr/bin/env bash
# Fuzzes the PCX reader for about a minute, starting from the committed seed
# corpus.  New inputs go to a corpus in the build directory, never into the
# tree.  Exits 0 when no fault was found.  FUZZ_SECONDS changes the time.
set -euo pipefail
cd "$(dirname "$0")/.."

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMAZEWALK_FUZZ=ON -DMAZEWALK_TESTS=ON -DMAZEWALK_BENCH=OFF -DMAZEWALK_WERROR=ON >/dev/null
cmake --build build-fuzz -j4 --target fuzz_readpcx

work=build-fuzz/corpus-readpcx
mkdir -p "$work" build-fuzz/artifacts-readpcx
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build-fuzz/tests/fuzz_readpcx -max_total_time="${FUZZ_SECONDS:-60}" -max_len=8192 \
  -artifact_prefix=build-fuzz/artifacts-readpcx/ "$work" tests/corpus/readpcx
