#!/usr/bin/env bash
# Closing the terminal under a run, as a user does: mazewalk started from an
# interactive bash in a tmux pane with a recording and a clip, walked a few
# steps, then the pane closed (tmux kill-pane, or kill-session every other
# run).  The shell forwards a SIGHUP and the kernel sends one.  Every run
# must leave its recording and its clip complete under their own names (the
# recording replays headless to its end, the clip is a whole GIF) and no
# temporary file.
#
#   scripts/terminal_close.sh [BUILD_DIR [RUNS]]     (defaults: build, 20)
#
# Prints one line a run and the counts; status 0 only when every run held.
# Touches nothing of the user's: its own tmux server on a socket in a
# scratch folder, its own HOME and XDG folders there, no X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-20}
if [ ! -x "$build/bin/mazewalk" ] || [ ! -f "$build/data/world.map" ]; then
  echo "terminal_close: no mazewalk and data set in $build (make build first)" >&2
  exit 1
fi
command -v tmux >/dev/null || { echo "terminal_close: tmux is not installed" >&2; exit 1; }

scratch=$(mktemp -d -t terminal_close.XXXXXX)
socket=$scratch/tmux.socket
tm() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1 || true; rm -rf "$scratch"; }
trap cleanup EXIT
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_CACHE_HOME=$scratch/home/.cache
export XDG_DATA_HOME=$scratch/home/.local/share XDG_STATE_HOME=$scratch/home/.local/state
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY TMUX
for name in $(env | sed -n 's/^\(MAZEWALK_[A-Z_]*\)=.*/\1/p'); do unset "$name"; done

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
  local tries=$2
  until eval "$1"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

held=0 failed=0
for i in $(seq 1 "$runs"); do
  run=$scratch/run$i
  mkdir -p "$run"
  ln -s "$build/data"/* "$run"/
  how=kill-pane
  [ $((i % 2)) -eq 0 ] && how=kill-session
  tm new-session -d -x 120 -y 40 -s "close$i" "bash --norc --noprofile -i"
  tm send-keys -t "close$i" "cd '$run' && sh -c 'echo \$\$ > pid; exec env MAZEWALK_RECORD=rec.keys MAZEWALK_MOVIE=clip.gif \"$build/bin/mazewalk\"'" Enter
  why=""
  if ! wait_for "[ -s '$run/pid' ] && ls '$run'/rec.keys.*.tmp '$run'/clip.gif.*.tmp >/dev/null 2>&1" 100; then
    why="the run did not start"
  fi
  pid=$(cat "$run/pid" 2>/dev/null || echo 0)
  if [ -z "$why" ]; then
    for _ in 1 2 3 4 5 6; do tm send-keys -t "close$i" Up; sleep 0.05; done
    tm send-keys -t "close$i" Left
    sleep 0.3
    tm "$how" -t "close$i"
    wait_for "! kill -0 $pid 2>/dev/null" 150 || why="still running 15 s after the pane closed"
  fi
  if [ -z "$why" ]; then
    left=$(cd "$run" && ls -- *.tmp 2>/dev/null | tr "\n" " " || true)
    if [ -n "$left" ]; then
      why="left $left"
    elif [ ! -s "$run/rec.keys" ]; then
      why="no recording"
    elif ! (cd "$run" && MAZEWALK_VIDEO=headless MAZEWALK_KEYS=rec.keys timeout 60 \
              "$build/bin/mazewalk" >/dev/null 2>"$run/replay.err"); then
      why="the recording does not replay: $(head -1 "$run/replay.err")"
    elif ! clip=$(python3 "$root/scripts/gif_check.py" "$run/clip.gif" 2>&1); then
      why="$clip"
    fi
  fi
  if [ -z "$why" ]; then
    held=$((held + 1))
    echo "run $i ($how): recording $(grep -c . "$run/rec.keys") lines, replays; clip $clip; no temporary file"
  else
    failed=$((failed + 1))
    [ "$pid" -gt 0 ] && kill -KILL "$pid" 2>/dev/null || true
    echo "run $i ($how): FAILED: $why"
  fi
  tm kill-session -t "close$i" >/dev/null 2>&1 || true
done
echo "terminal_close: $held of $runs runs held, $failed failed"
[ "$failed" -eq 0 ]
