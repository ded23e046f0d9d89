#!/usr/bin/env bash
# configure.sh BUILD [-DNAME=VALUE ...]: configures the CMake build folder
# BUILD with these settings when it is not configured yet or holds other
# values for them, and does nothing otherwise (the build tool reconfigures
# by itself when a CMakeLists.txt changes).  A new folder uses Ninja where it
# is installed and CMake's own defaults for the rest (the programs alone: no
# tests, no benchmarks) unless the settings say otherwise.  CMake's own
# output goes to BUILD/configure.log, shown only when it fails; when it
# succeeds, the summary of what the build makes and leaves out
# (BUILD/summary.txt).  Both on standard error, as every line of the build's
# own.
set -u
build=$1
shift
cache=$build/CMakeCache.txt

args=()
if [ ! -f "$cache" ]; then
  command -v ninja >/dev/null 2>&1 && args+=(-G Ninja)
  needed=1
else
  needed=0
  for arg in "$@"; do
    case $arg in
      -D*=*)
        setting=${arg#-D}
        name=${setting%%=*}
        name=${name%%:*}
        value=${setting#*=}
        current=$(sed -n "s/^$name:[A-Z]*=//p" "$cache")
        [ "$current" = "$value" ] || needed=1
        ;;
      *) needed=1 ;;
    esac
  done
fi
[ $needed -eq 1 ] || exit 0

mkdir -p "$build"
echo "configure: $build" >&2
rm -f "$build/summary.txt"
if ! cmake -S "$(dirname "$0")/.." -B "$build" "${args[@]}" "$@" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  exit 1
fi
cat "$build/summary.txt" >&2
