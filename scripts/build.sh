#!/usr/bin/env bash
# build.sh BUILD JOBS [TARGET...]: builds the targets (all when none) of the
# CMake build folder BUILD with JOBS parallel jobs.  On a terminal the build
# tool shows its progress as it does (Ninja: one line, rewritten).  Anywhere
# else (a pipe, a log, CI) the build says one line when it is done, and
# otherwise only what a compiler or a tool said: Ninja with --quiet, any
# other build tool's output kept back and shown only when the build fails.
set -u
build=$1
jobs=$2
shift 2
args=(--build "$build" -j "$jobs")
for target in "$@"; do args+=(--target "$target"); done
[ -t 1 ] && exec cmake "${args[@]}"

what=${*:-everything}
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null)
if [ "$generator" = Ninja ]; then
  # Ninja's status lines go; what the commands print stays.  A rerun of
  # CMake (a CMakeLists.txt changed) says its "--" lines, which go too, as
  # does Ninja's "no work to do".
  cmake "${args[@]}" -- --quiet | grep -v -e '^-- ' -e '^ninja: no work to do\.$'
  status=${PIPESTATUS[0]}
else
  log=$(mktemp) || exit 1
  trap 'rm -f "$log"' EXIT
  cmake "${args[@]}" >"$log" 2>&1
  status=$?
  [ $status -eq 0 ] || cat "$log"
fi
if [ "$status" -eq 0 ]; then
  echo "build: $what in $build"
else
  echo "build: $what in $build failed" >&2
fi
exit "$status"
