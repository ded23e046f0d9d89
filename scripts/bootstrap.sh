#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need and that are
# missing: with apt-get when run as root or with password-less sudo, otherwise
# prints the one apt-get line to run and stops with status 1.
set -u

packages=(
  libgif-dev
  cmake g++ make pkg-config git
  libpng-dev libsdl2-dev libgtest-dev libbenchmark-dev libchafa-dev libtermkey-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick python3-pil strace tmux
  emscripten chromium nodejs
  dpkg-dev debian-archive-keyring
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
# npm comes with some builds of nodejs and in a package of its own with others.
command -v npm >/dev/null 2>&1 || missing+=(npm)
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
"${sudo[@]}" apt-get update -qq || exit 1
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || exit 1
