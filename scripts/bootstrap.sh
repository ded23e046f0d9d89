#!/usr/bin/env bash
# bootstrap.sh [run|test|deb|web|test-web]: installs the Debian packages
# that are missing:
#   run       what building and running the programs need (make, make run,
#             make install)
#   test      that, the test and CI tools and the package tools (make test,
#             make bench); the default
#   deb       what building the programs needs, and Debian's package tools
#             (make deb)
#   web       what building the web page needs (make web)
#   test-web  that, and Chromium and Node.js for its tests (make test-web)
# with apt-get when run as root or with password-less sudo (apt's output
# shown only when it fails); otherwise prints the one apt-get line to run and
# stops with status 1.
set -u
mode=${1:-test}

# Building and running: the compiler and build tools, libpng for
# screenshots, and what the displays need (SDL2 for the window; libtermkey
# and zlib for the terminal).
run_packages=(
  cmake g++ make pkg-config ninja-build
  libpng-dev libsdl2-dev libgif-dev libtermkey-dev zlib1g-dev
)
# Testing: GoogleTest and Google Benchmark, clang for the fuzz targets and
# the sanitizers' runtime, a virtual X server with the tools that drive and
# capture windows and a window manager to run them under, image tools that
# open the pictures, strace, groff for the manual pages, and the terminals
# the terminal display is tested in (tmux; xterm and kitty for its sixel and
# kitty pictures); and Chafa, the peer the terminal's cells are measured
# against in their benchmark.
test_packages=(
  libgtest-dev libbenchmark-dev libchafa-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool openbox imagemagick python3-pil strace groff-base tmux xterm kitty
)
# The Debian package: debhelper and dpkg's build tools, fakeroot, and the
# checkers of the package, its desktop entry and its AppStream metadata.  The
# tests build the package too (tests/deb_test.cpp), so `test` has them.
deb_packages=(debhelper dpkg-dev fakeroot lintian desktop-file-utils appstream)
# The web page: Emscripten, and apt's tools that fetch and unpack Debian's
# giflib source for it (scripts/web_giflib.sh) and the keyrings that check
# it (the archive's, and its uploaders' for the .dsc); its tests drive
# Debian's Chromium from Node.js.
web_packages=(emscripten dpkg-dev debian-archive-keyring debian-keyring)
test_web_packages=(chromium nodejs)

case $mode in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}" "${deb_packages[@]}") ;;
  deb) packages=("${run_packages[@]}" "${deb_packages[@]}") ;;
  web) packages=("${run_packages[@]}" "${web_packages[@]}") ;;
  test-web) packages=("${run_packages[@]}" "${web_packages[@]}" "${test_web_packages[@]}") ;;
  *) echo "usage: scripts/bootstrap.sh [run|test|deb|web|test-web]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
# npm comes with some builds of nodejs and in a package of its own with others.
[ "$mode" = test-web ] && ! command -v npm >/dev/null 2>&1 && missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo -n)
else
  echo "bootstrap: these packages are missing; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi

echo "bootstrap: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# apt's own lines are kept back, and shown (on standard error) only when it
# fails.
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
quiet() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "bootstrap: $* failed" >&2
    exit 1
  fi
}
quiet "${sudo[@]}" apt-get update -qq
quiet "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
