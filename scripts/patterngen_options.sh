#!/usr/bin/env bash
# Makes the README's picture of patterngen's option bits: patterngen run
# headless once for each of the values 0, 1, 2, 4, 8 and 15, the screen of
# each taken with MAZEWALK_SCREENSHOT, and the six joined at half size by
# ImageMagick in two rows of three (0 1 2 / 4 8 15), each with a thin white
# edge.  The runs happen in a
# scratch folder, so no eggcartn.pcx is left behind.
#
#   scripts/patterngen_options.sh [BUILD_DIR [OUTPUT]]
#   (defaults: build, docs/patterngen_options.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/patterngen_options.png}
case $out in /*) ;; *) out=$PWD/$out ;; esac
if [ ! -x "$build/bin/patterngen" ]; then
  echo "patterngen_options: no patterngen in $build/bin (make first)" >&2
  exit 1
fi
command -v convert >/dev/null || { echo "patterngen_options: needs ImageMagick's convert" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
for bits in 0 1 2 4 8 15; do
  env -u MAZEWALK_KEYS -u MAZEWALK_RECORD -u MAZEWALK_MOVIE MAZEWALK_VIDEO=headless \
    MAZEWALK_SCREENSHOT="$scratch/$bits.png" "$build/bin/patterngen" "$bits" >/dev/null
done
convert -bordercolor white \
  \( 0.png 1.png 2.png -sample 50% -border 2 +append \) \
  \( 4.png 8.png 15.png -sample 50% -border 2 +append \) -append -strip "$out"
echo "patterngen_options: $out"
