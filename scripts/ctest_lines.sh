#!/usr/bin/env bash
# ctest_lines.sh BUILD JOBS [CTEST ARGUMENT...]: runs the tests of the build
# folder BUILD through CTest, JOBS at a time, with their output shown when
# they fail, each result line cut to fit an 80-column terminal:
#
#    12/280 Soak.DefaultMaze                                 Passed     1.90 s
#
# CTest pads every line to its longest test name (some 170 columns here);
# a name too long for its column keeps its start and its end around "...",
# and a parameterised test's "# GetParam() = ..." is left out.  The lines
# CTest prints as each test starts are left out too; everything else (the
# output of a failed test, the summary, the list of failures) is passed on
# as it comes.  Its status is CTest's.
set -u
build=$1
jobs=$2
shift 2

readonly kWidth=79
readonly kNameWidth=50

short_name() {
  local name=$1
  if (( ${#name} > kNameWidth )); then
    local keep=$(( (kNameWidth - 3) / 2 ))
    name="${name:0:keep}...${name: -$(( kNameWidth - 3 - keep ))}"
  fi
  printf '%s' "$name"
}

filter() {
  local line count name status seconds text
  # "  3/280 Test  #45: NAME ..........   Passed    0.01 sec", or
  # "...***Failed  WHY    0.01 sec": the name ends at its first " .".
  local result='^ *([0-9]+/[0-9]+) +Test +#[0-9]+: (.*) \.+ *((Passed|\*\*\*|Not Run|Skipped)(.*[^ ])?) +([0-9.]+) sec$'
  while IFS= read -r line; do
    if [[ $line =~ ^\ *Start\ +[0-9]+: ]]; then
      continue
    fi
    if [[ $line =~ $result ]]; then
      count=${BASH_REMATCH[1]}
      name=${BASH_REMATCH[2]}
      status=${BASH_REMATCH[3]}
      seconds=${BASH_REMATCH[6]}
      name=${name%%  # GetParam() = *}
      text=$(printf '%7s %-*s %-10s %6s s' "$count" "$kNameWidth" "$(short_name "$name")" "$status" "$seconds")
      printf '%s\n' "${text:0:kWidth}"
      continue
    fi
    printf '%s\n' "$line"
  done
}

ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" | filter
exit "${PIPESTATUS[0]}"
