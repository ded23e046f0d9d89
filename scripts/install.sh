#!/usr/bin/env bash
# install.sh BUILD PREFIX: cmake --install of the build folder BUILD into
# PREFIX (DESTDIR honoured, from the environment), the programs and modules
# stripped of their debugging information.  On a terminal CMake
# names every file it installs; anywhere else (a pipe, a log) only the
# install's own closing line is left, and whatever else CMake says (an
# error in full).  All on standard error, as the build's own lines.
set -u -o pipefail
build=$1
prefix=$2
if [ -t 1 ]; then
  exec cmake --install "$build" --prefix "$prefix" --strip >&2
fi
cmake --install "$build" --prefix "$prefix" --strip 2>&1 |
  { grep -v -e '^-- Install configuration: ' -e '^-- Installing: ' -e '^-- Up-to-date: ' || true; } >&2
