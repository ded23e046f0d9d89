#!/usr/bin/env bash
# Retakes the pictures of the displays in docs/ that are not the programs'
# own screenshots:
#
#   scripts/docs_captures.sh window [BUILD_DIR]    docs/window.png
#   scripts/docs_captures.sh terminal [BUILD_DIR]  docs/terminal.png
#   scripts/docs_captures.sh xterm [BUILD_DIR]     docs/xterm.png, docs/xterm-large.png
#   scripts/docs_captures.sh kitty [BUILD_DIR]     docs/kitty.png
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
# xterm, kitty: mazewalk in the terminal on a virtual X server, playing the
# same script, the picture as the terminal answers for it (sixel in xterm
# as a VT340 with 256 colour registers, at 100x30 cells and at 200x64,
# beyond xterm's 1000x1000 limit; kitty's graphics at 100x30); import takes
# the terminal's window once the script is done.  Needs xvfb-run and import,
# and the terminal.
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
xterm | kitty)
  for tool in xvfb-run import "$what"; do
    command -v $tool >/dev/null || { echo "docs_captures: needs $tool" >&2; exit 1; }
  done
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # One picture: the terminal's window with the run in it, taken once the
  # script's last frame has passed.
  shoot() {   # OUT COLS ROWS
    local out=$1 cols=$2 rows=$3
    local run="cd '$build/data' && MAZEWALK_VIDEO=terminal MAZEWALK_KEYS='$keys' ../bin/mazewalk; sleep 60"
    local terminal
    if [ "$what" = xterm ]; then
      terminal=(xterm -ti vt340 -xrm 'XTerm*decGraphicsID: vt340' -xrm 'XTerm*numColorRegisters: 256'
                -geometry "${cols}x${rows}+0+0" -e sh -c "$run")
    else
      terminal=(kitty --config NONE -o linux_display_server=x11 -o "initial_window_width=${cols}c"
                -o "initial_window_height=${rows}c" -o remember_window_size=no sh -c "$run")
    fi
    HOME=$scratch XDG_CONFIG_HOME=$scratch XDG_CACHE_HOME=$scratch XDG_RUNTIME_DIR=$scratch \
      LIBGL_ALWAYS_SOFTWARE=1 out=$out xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
        set -euo pipefail
        "$@" 2>/dev/null &
        pid=$!
        window=$(timeout 30 xdotool search --sync --onlyvisible --pid $pid | head -1)
        sleep 12   # the script ends at frame 268, under 8 s at 35 frames a second
        import -window "$window" "png:$out"
        kill -TERM $pid; wait $pid || true' bash "${terminal[@]}"
    echo "docs_captures: $out"
  }
  if [ "$what" = xterm ]; then
    shoot "$root/docs/xterm.png" 100 30
    shoot "$root/docs/xterm-large.png" 200 64
  else
    shoot "$root/docs/kitty.png" 100 30
  fi
  exit 0
  ;;
*)
  echo "usage: scripts/docs_captures.sh window|terminal|xterm|kitty [BUILD_DIR]" >&2
  exit 2
  ;;
esac
echo "docs_captures: $out"
