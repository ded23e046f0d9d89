#!/bin/sh
# giflib's source for the web build: Debian's own source package, fetched
# with apt-get through a sources list of this script's own (the system's apt
# configuration is left as it is) and unpacked with dpkg-source into
# DIR/src.  apt checks the .dsc and the tarballs against the archive's
# signed Release file (the keyring of debian-archive-keyring); nothing
# unauthenticated is accepted.  dpkg-source then checks the tarballs
# against the .dsc; its warning that it cannot verify the uploader's own
# signature on the .dsc is expected (that needs the developers' keyring,
# and the archive's signature already vouches for the file).  Fetched once:
# a DIR/src that holds giflib already is kept.
#
#   scripts/web_giflib.sh DIR
set -eu
dir=${1:?usage: web_giflib.sh DIR}
suite=bookworm
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

if [ -f "$dir/src/egif_lib.c" ] && [ -f "$dir/src/gif_lib.h" ]; then
    exit 0
fi
for tool in apt-get dpkg-source; do
    command -v "$tool" >/dev/null || { echo "web_giflib: $tool is missing (scripts/bootstrap.sh installs dpkg-dev)" >&2; exit 1; }
done
[ -r "$keyring" ] || { echo "web_giflib: no Debian archive keyring at $keyring" >&2; exit 1; }

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
work="$dir/fetch"
rm -rf "$work" "$dir/src"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main" > "$work/sources.list"
touch "$work/status"
apt() {
    apt-get -q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null \
        -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" \
        -o Dir::State::status="$work/status" -o Debug::NoLocking=1 "$@"
}
apt update
(cd "$work/download" && apt source --download-only giflib)
dsc=$(ls "$work/download"/giflib_*.dsc)
dpkg-source -x "$dsc" "$dir/src"
rm -f "$dir"/giflib_*.orig.tar.*
rm -rf "$work"
echo "web_giflib: $(basename "$dsc" .dsc) unpacked in $dir/src"
