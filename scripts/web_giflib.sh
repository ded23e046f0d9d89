#!/bin/sh
# giflib's source for the web build: Debian's own source package, fetched
# with apt-get from the Debian archive this system is configured with, and
# unpacked with dpkg-source into DIR/src.
#
# The source entries are derived from the system's own: every Debian entry
# (signed by the archive keyring) of apt's sources list and parts, as a
# deb-src entry in a sources list of this script's own, with lists and
# cache in a folder of its own (the system's apt configuration and state
# are left as they are).  apt checks the .dsc and the tarballs against the
# archive's signed Release file (debian-archive-keyring); dpkg-source then
# checks the uploader's signature on the .dsc (debian-keyring) and the
# tarballs against the .dsc, and refuses anything unsigned or unknown.
# apt's and dpkg-source's own words go to a log, shown only on a failure.
# Fetched once: a DIR/src that holds giflib already is kept.
#
#   scripts/web_giflib.sh DIR
set -eu
dir=${1:?usage: web_giflib.sh DIR}
archive=/usr/share/keyrings/debian-archive-keyring.gpg
uploaders=/usr/share/keyrings/debian-keyring.gpg

if [ -f "$dir/src/egif_lib.c" ] && [ -f "$dir/src/gif_lib.h" ]; then
    exit 0
fi
fail() { echo "web_giflib: $*" >&2; exit 1; }
for tool in apt-get apt-config dpkg-source; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/bootstrap.sh web installs dpkg-dev)"
done
[ -r "$archive" ] || fail "no Debian archive keyring at $archive (package debian-archive-keyring)"
[ -r "$uploaders" ] || fail "no Debian uploaders' keyring at $uploaders (package debian-keyring)"

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
rm -rf "$dir/src"
# Outside DIR, so that apt's own unprivileged user can write the download.
work=$(mktemp -d -t web_giflib.XXXXXX)
trap 'rm -rf "$work"' EXIT
log="$dir/fetch.log"
: > "$log"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download" "$work/parts"
touch "$work/status"
chmod 755 "$work"
if [ "$(id -u)" = 0 ] && id _apt >/dev/null 2>&1; then
    chown -R _apt "$work/download" "$work/lists/partial" "$work/cache/archives/partial"
fi

# The configured entries: the one-line sources list, its parts (.list and
# deb822 .sources files), as apt itself finds them.
eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
: "${list:=}" "${parts:=}"
# One-line entries: "deb [options] URI suite components", the options
# holding signed-by when the entry names its keyring.
for file in "$list" "$parts"*.list; do
    [ -f "$file" ] || continue
    awk -v keyring="$archive" '
        /^[[:space:]]*deb[[:space:]]/ {
            line = $0; sub(/^[[:space:]]*deb[[:space:]]+/, "", line)
            options = ""
            if (line ~ /^\[/) {
                options = substr(line, 1, index(line, "]")); line = substr(line, index(line, "]") + 1)
                sub(/^[[:space:]]+/, "", line)
            }
            if (options ~ /signed-by=/ && index(options, "signed-by=" keyring) == 0) next
            print "deb-src [signed-by=" keyring "] " line
        }
    ' "$file"
done > "$work/sources.list"
# deb822 entries: stanzas of "Field: value" lines; a deb type becomes
# deb-src, and the stanza is kept when signed by the archive keyring or
# naming no keyring (it is then checked against the archive keyring).
for file in "$parts"*.sources; do
    [ -f "$file" ] || continue
    awk -v keyring="$archive" '
        function flush() {
            if (text != "" && deb && (signed == "" || signed == keyring) && enabled) {
                print text "Signed-By: " keyring "\n"
            }
            text = ""; deb = 0; signed = ""; enabled = 1
        }
        BEGIN { enabled = 1 }
        /^[[:space:]]*#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        /^Types:/ { if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) deb = 1; text = text "Types: deb-src\n"; next }
        /^Signed-By:/ { signed = ($2 == "" ? "(a key inline)" : $2); inline = ($2 == ""); next }
        /^[[:space:]]/ { if (inline) next }
        /^[^[:space:]]/ { inline = 0 }
        /^Enabled:/ { if ($2 == "no") enabled = 0; next }
        { text = text $0 "\n" }
        END { flush() }
    ' "$file"
done > "$work/parts/debian.sources"
[ -s "$work/sources.list" ] || [ -s "$work/parts/debian.sources" ] ||
    fail "apt's configuration names no Debian archive signed by $archive"

apt() {
    apt-get -q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts="$work/parts" \
        -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" \
        -o Dir::State::status="$work/status" -o Debug::NoLocking=1 "$@"
}
# An entry naming no keyring may be another archive's, which the Debian
# keyring refuses: what counts is whether giflib's source can be had.
apt update >>"$log" 2>&1 || true
if ! (cd "$work/download" && apt source --download-only giflib) >>"$log" 2>&1; then
    cat "$work/sources.list" "$work/parts/debian.sources" "$log" >&2
    fail "apt-get source giflib failed with the sources above (derived from apt's configuration)"
fi
dsc=$(ls "$work/download"/giflib_*.dsc)
if ! dpkg-source --require-valid-signature --require-strong-checksums -x "$dsc" "$dir/src" >>"$log" 2>&1; then
    cat "$log" >&2
    rm -rf "$dir/src"
    fail "dpkg-source refused $(basename "$dsc")"
fi
rm -f "$dir"/giflib_*.orig.tar.*
echo "web_giflib: $(basename "$dsc" .dsc), checked against the Debian archive and its uploader's key, unpacked in $dir/src"
