#!/usr/bin/env bash
# Makes the README's clip: mazewalk run headless through the default maze
# with the key script docs/walk.keys, every frame into an animated GIF timed
# as a window paced to 20 frames a second shows them, and the screen at the
# end beside it (OUTPUT with .png for .gif, as every docs/NAME.keys has its
# docs/NAME.png).  The same build makes the same bytes.
#
#   scripts/walk_gif.sh [BUILD_DIR [OUTPUT]]    (defaults: build, docs/walk.gif)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/walk.gif}
case $out in /*) ;; *) out=$PWD/$out ;; esac
if [ ! -x "$build/bin/mazewalk" ] || [ ! -f "$build/data/world.map" ]; then
  echo "walk_gif: no mazewalk and data set in $build (make build first)" >&2
  exit 1
fi
cd "$build/data"
env -u MAZEWALK_RECORD \
  MAZEWALK_VIDEO=headless MAZEWALK_FPS=20 MAZEWALK_KEYS="$root/docs/walk.keys" \
  MAZEWALK_MOVIE="$out" MAZEWALK_SCREENSHOT="${out%.gif}.png" ../bin/mazewalk >/dev/null
echo "walk_gif: $out, $(stat -c %s "$out") bytes; ${out%.gif}.png"
