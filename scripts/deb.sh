#!/usr/bin/env bash
# deb.sh OUT [JOBS]: builds the Debian package mazewalk_VERSION_ARCH.deb
# into the folder OUT with Debian's own tools (dpkg-buildpackage over
# debian/), from a copy of the source tree in OUT/src (the tracked and
# untracked files that git does not ignore: no build folder comes along),
# so that the build writes nothing into the clone but OUT.  Then checks the
# package with lintian (status 1 on any error; warnings are printed) and the
# desktop entry and AppStream metadata it holds with their own validators.
set -eu
out=${1:?usage: scripts/deb.sh OUT [JOBS]}
jobs=${2:-2}
top=$(cd "$(dirname -- "$0")/.." && pwd)
mkdir -p -- "$out"
out=$(cd -- "$out" && pwd)
if [ "$out" = "$top" ]; then
  echo "deb: OUT must be a folder of its own, not the top of the clone" >&2
  exit 2
fi

src=$out/src
rm -rf -- "$src" "$out"/mazewalk_* "$out"/mazewalk-dbgsym_*
mkdir -p -- "$src"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Files listed by git that are really there (a deletion not yet
  # committed is left out).
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -xf - -C "$src"
else
  (cd "$top" && tar --exclude='./build*' --exclude='./.git' -cf - .) | tar -xf - -C "$src"
fi

# Quiet where it goes well: the build's output goes to its log, the
# checks' to the screen only for what they found.
log=$out/build.log
if ! (cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage -b -us -uc) >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "deb: the package build failed; the whole log is $log" >&2
  exit 1
fi
rm -rf -- "$src"
deb=$(ls "$out"/mazewalk_*.deb)

# The checks: lintian's errors fail, its other tags (warnings, and the
# informational ones) are shown; each validator's complaints fail.
status=0
tags=$(lintian --fail-on error --display-info "$deb" 2>&1) || status=1
printf '%s\n' "$tags" | grep -v '^running with root privileges' >&2 || true
check=$out/check
rm -rf -- "$check"
dpkg-deb -x "$deb" "$check"
desktop=$(desktop-file-validate "$check"/usr/share/applications/*.desktop 2>&1) || status=1
[ -z "$desktop" ] || { printf '%s\n' "$desktop" >&2; status=1; }
metainfo=$(appstreamcli validate --no-net "$check"/usr/share/metainfo/*.metainfo.xml 2>&1) ||
  { printf '%s\n' "$metainfo" >&2; status=1; }
rm -rf -- "$check"
if [ $status -eq 0 ]; then
  echo "deb: $deb (lintian: no errors; desktop-file-validate and appstreamcli validate passed)" >&2
else
  echo "deb: $deb failed its checks" >&2
fi
exit $status
