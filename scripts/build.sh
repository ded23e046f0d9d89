#!/usr/bin/env bash
# build.sh BUILD JOBS [TARGET...]: builds the targets (all when none) of the
# CMake build folder BUILD with JOBS parallel jobs.  Everything the build
# itself says goes to standard error, and only when it says something, so
# that standard output holds what the programs print:
#   - on a terminal, Ninja's progress on one line, rewritten, and cleared
#     when the build ends;
#   - what a compiler or a tool said, as it says it;
#   - one line when the build made something ("build: programs in build"),
#     or when it failed; nothing after a build with nothing to do;
#   - the summary of what the build makes, when the build configured again
#     (a CMakeLists.txt changed) and the summary is not what it was.
# Ninja's own lines that say nothing (the check of the globbed folders, "no
# work to do") and CMake's lines when it configures again are left out.
# Any other build tool's output is shown as it comes on a terminal, and
# elsewhere kept back and shown only when the build fails.
set -u
build=$1
jobs=$2
shift 2
args=(--build "$build" -j "$jobs")
for target in "$@"; do args+=(--target "$target"); done
what=${*:-everything}
summary_before=$(cat "$build/summary.txt" 2>/dev/null)

# Reads the build's lines and passes on those that say something; on a
# terminal the progress lines (marked by NINJA_STATUS) are drawn on one line.
# Its status: 0 when the build did some work.
filter() {
  local line text worked=1 shown=0 width=0
  if [ -t 2 ]; then
    width=$(stty size <&2 2>/dev/null | cut -d' ' -f2)
    [ -n "$width" ] && [ "$width" -gt 1 ] || width=80
  fi
  while IFS= read -r line; do
    case $line in
      $'\x01'*)
        text=${line#$'\x01'}
        case $text in *"Re-checking globbed directories..." | *"Re-running CMake...") continue ;; esac
        worked=0
        if [ "$width" -gt 0 ]; then
          printf '\r%s\033[K' "${text:0:$((width - 1))}" >&2
          shown=1
        fi
        ;;
      "ninja: no work to do." | "-- "*) ;;
      *)
        [ "$shown" -eq 1 ] && printf '\r\033[K' >&2
        shown=0
        printf '%s\n' "$line" >&2
        ;;
    esac
  done
  [ "$shown" -eq 1 ] && printf '\r\033[K' >&2
  return "$worked"
}

generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null)
if [ "$generator" = Ninja ]; then
  NINJA_STATUS=$'\x01[%f/%t] ' cmake "${args[@]}" 2>&1 | filter
  statuses=("${PIPESTATUS[@]}")
  status=${statuses[0]}
  worked=$((statuses[1] == 0))
else
  log=$(mktemp) || exit 1
  trap 'rm -f "$log"' EXIT
  if [ -t 2 ]; then
    cmake "${args[@]}" 2>&1 | tee "$log" >&2
    status=${PIPESTATUS[0]}
  else
    cmake "${args[@]}" >"$log" 2>&1
    status=$?
    [ $status -eq 0 ] || cat "$log" >&2
  fi
  worked=0
  grep -v -e 'Built target' -e '^-- ' -e '^make' "$log" | grep -q '^\[ *[0-9]*%\]' && worked=1
fi

summary_after=$(cat "$build/summary.txt" 2>/dev/null)
if [ -n "$summary_after" ] && [ "$summary_after" != "$summary_before" ]; then
  printf 'configure: %s\n%s\n' "$build" "$summary_after" >&2
fi
if [ "$status" -ne 0 ]; then
  echo "build: $what in $build failed" >&2
elif [ "$worked" -eq 1 ]; then
  echo "build: $what in $build" >&2
fi
exit "$status"
