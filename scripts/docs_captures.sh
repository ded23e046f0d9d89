#!/usr/bin/env bash
# Retakes the pictures of the displays in docs/ that are not the programs'
# own screenshots:
#
#   scripts/docs_captures.sh window [BUILD_DIR]    docs/window.png
#   scripts/docs_captures.sh terminal [BUILD_DIR]  docs/terminal.png
#
# window: mazewalk in its window on a virtual X server (xvfb-run, no window
# manager), playing docs/hall.keys; once the script's last frame has passed,
# ImageMagick's import takes the window as the screen shows it, and the run
# is ended with SIGTERM.  Needs xvfb-run, xdotool and import.
#
# terminal: mazewalk in a 160x50 tmux window with 24-bit colour, playing the
# same script; tmux's capture-pane -e of the pane is drawn as a PNG by the
# build's capture_png (build/tools/capture_png).  Needs tmux.
#
# The default build folder is build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-}
build=$(cd "${2:-$root/build}" && pwd)
keys=$root/docs/hall.keys
[ -x "$build/bin/mazewalk" ] || { echo "docs_captures: no mazewalk in $build/bin (make first)" >&2; exit 1; }

case $what in
window)
  for tool in xvfb-run xdotool import; do
    command -v $tool >/dev/null || { echo "docs_captures: needs $tool" >&2; exit 1; }
  done
  out=$root/docs/window.png
  export keys out build
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -euo pipefail
    cd "$build/data"
    MAZEWALK_VIDEO=window MAZEWALK_KEYS="$keys" ../bin/mazewalk >/dev/null &
    pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid $pid | head -1)
    sleep 12   # the script ends at frame 268, under 8 s at 35 frames a second
    import -window "$window" "png:$out"
    kill -TERM $pid; wait $pid || true'
  ;;
terminal)
  command -v tmux >/dev/null || { echo "docs_captures: needs tmux" >&2; exit 1; }
  [ -x "$build/tools/capture_png" ] || cmake --build "$build" --target capture_png >/dev/null
  out=$root/docs/terminal.png
  socket=docs-capture-$$
  scratch=$(mktemp -d)
  trap 'tmux -L $socket kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
  tmux -L $socket -f /dev/null new-session -d -x 160 -y 50 -s shot \
    "cd '$build/data' && COLORTERM=truecolor MAZEWALK_VIDEO=terminal MAZEWALK_TERMINAL=symbols MAZEWALK_KEYS='$keys' ../bin/mazewalk; sleep 60"
  sleep 12
  tmux -L $socket capture-pane -p -e -t shot > "$scratch/pane.txt"
  "$build/tools/capture_png" 160x50 "$scratch/pane.txt" "$out"
  ;;
*)
  echo "usage: scripts/docs_captures.sh window|terminal [BUILD_DIR]" >&2
  exit 2
  ;;
esac
echo "docs_captures: $out"
