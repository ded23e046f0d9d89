#!/usr/bin/env bash
# The faults an earlier mutation pass found that no test caught, made again
# one at a time (scripts/mutants/NAME.patch), each expected to fail the
# tests its patch names:
#
#   scripts/mutation_survivors.sh [--baseline] [NAME...]
#
# For each patch (all of them, or those named): the patch applied to the
# source, its build targets rebuilt in build/ (or the page in build-web/,
# for `build: web`), its `run:` line run from the top of the tree (TOP is
# the top, TMPDIR a scratch folder of the run's own), the patch taken back
# out.  A mutant is killed when the run fails; the first test that failed
# is named (GoogleTest's FAILED line, node's "not ok" line), or the run's
# status when it names none.  At the end the targets are built again from
# the source as it is, and a table "mutant | file | killed by" is printed;
# the status is 0 only when every mutant was killed.  --baseline runs each
# `run:` line on the source as it is instead, where every one must pass.
#
# A patch is a plain diff of one file after three lines of its own:
#   fault: what the one-spot change does
#   build: the build/ targets to rebuild, or web
#   run:   the command of the tests that must catch it
# build/ must be configured with the tests (scripts/configure.sh build
# -DMAZEWALK_TESTS=ON) and build-web/ made by `make web` for the page's
# mutants, whose tests need tests/web/node_modules (npm ci there).
# MUTATION_LOGS=DIR keeps each run's output as DIR/NAME.log.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2
mutants=scripts/mutants
baseline=0
[ "${1:-}" = --baseline ] && { baseline=1; shift; }

scratch=$(mktemp -d -t mutation.XXXXXX) || exit 2
applied=""
cleanup() {
  if [ -n "$applied" ]; then git apply -R "$applied" || echo "mutation: cannot take $applied back out" >&2; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

field() { sed -n "s/^$1: //p;/^diff --git /q" "$2" | head -1; }

build() {   # TARGETS...: rebuilt, the output in $scratch/build.log
  if [ "$1" = web ]; then
    EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs \
      cmake --build build-web -j "$(nproc)" >"$scratch/build.log" 2>&1
  else
    cmake --build build -j "$(nproc)" --target "$@" >"$scratch/build.log" 2>&1
  fi
}

run() {   # COMMAND: run in a scratch TMPDIR, the output in $scratch/run.log
  local tmp="$scratch/tmp"
  rm -rf "$tmp" && mkdir -p "$tmp"
  TOP="$top" TMPDIR="$tmp" timeout --kill-after=30 1200 bash -c "$1" >"$scratch/run.log" 2>&1
  local code=$?
  if [ -n "${MUTATION_LOGS:-}" ]; then
    mkdir -p "$MUTATION_LOGS" && cp "$scratch/run.log" "$MUTATION_LOGS/$name.log"
  fi
  return $code
}

# The first test the run names as failed.
failed_test() {
  local name
  name=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$scratch/run.log" | head -1)
  [ -z "$name" ] && name=$(sed -n 's/^ *not ok [0-9]* - \(.*\)$/\1/p' "$scratch/run.log" | head -1)
  printf '%s' "$name"
}

# How many tests the run ran and passed (GoogleTest's PASSED line, node's
# "# pass" line): a filter that names no test passes with none.
passed_tests() {
  local n
  n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p;s/^# pass \([0-9]*\)$/\1/p' "$scratch/run.log" |
      awk '{ n += $1 } END { print n + 0 }')
  printf '%s' "$n"
}

if [ $# -gt 0 ]; then
  patches=()
  for name in "$@"; do patches+=("$mutants/$name.patch"); done
else
  patches=("$mutants"/*.patch)
fi

rows=()
targets=()
status=0
for patch in "${patches[@]}"; do
  name=$(basename "$patch" .patch)
  [ -f "$patch" ] || { echo "mutation: no mutant $name ($patch)" >&2; exit 2; }
  read -r -a wanted <<<"$(field build "$patch")"
  command=$(field run "$patch")
  file=$(git apply --numstat "$patch" | cut -f3)
  if [ $baseline -eq 1 ]; then
    echo "== $name: the tests on the source as it is" >&2
    if build "${wanted[@]}" && run "$command" && [ "$(passed_tests)" -gt 0 ]; then
      rows+=("$name | $file | passes ($(passed_tests) tests)")
    else
      rows+=("$name | $file | FAILS without the fault: $(failed_test)")
      status=1
    fi
    continue
  fi
  echo "== $name: $(field fault "$patch")" >&2
  if ! git diff --quiet -- "$file"; then
    echo "mutation: $file has changes of its own; commit or set them aside first" >&2
    exit 2
  fi
  git apply "$patch" || { echo "mutation: $patch does not apply" >&2; exit 2; }
  applied=$patch
  targets+=("${wanted[@]}")
  if ! build "${wanted[@]}"; then
    tail -20 "$scratch/build.log" >&2
    rows+=("$name | $file | NOT BUILT (the mutant does not compile)")
    status=1
  elif run "$command"; then
    rows+=("$name | $file | SURVIVED ($(passed_tests) tests passed)")
    status=1
  else
    code=$?
    killer=$(failed_test)
    if [ -n "$killer" ]; then
      rows+=("$name | $file | $killer")
    elif [ $code -eq 124 ] || [ $code -eq 137 ]; then
      rows+=("$name | $file | the run hung and was stopped (status $code)")
    else
      rows+=("$name | $file | the run's status $code")
    fi
  fi
  git apply -R "$patch" || { echo "mutation: cannot take $patch back out" >&2; applied=""; exit 2; }
  applied=""
done

# The build as the source is again.
if [ ${#targets[@]} -gt 0 ]; then
  native=()
  for t in "${targets[@]}"; do [ "$t" = web ] || native+=("$t"); done
  if [ ${#native[@]} -gt 0 ]; then build "${native[@]}" || { echo "mutation: build/ not rebuilt" >&2; status=1; }; fi
  for t in "${targets[@]}"; do
    if [ "$t" = web ]; then build web || { echo "mutation: build-web/ not rebuilt" >&2; status=1; }; break; fi
  done
fi

echo "mutant | file | killed by"
echo "--- | --- | ---"
printf '%s\n' "${rows[@]}"
exit $status
