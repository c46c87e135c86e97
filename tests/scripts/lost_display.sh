#!/usr/bin/env bash
# The display goes away under a running game: first the X server is killed,
# then, on a new server, the game's window is killed as xkill would. Each time
# the game must be gone within 2 s, with status 1 and one line on standard
# error, instead of spinning in its exit handlers on the dead connection.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

# Starts the game with its standard error kept apart, and waits for its window.
start_game_with_stderr() {
  game_log="$work/out" game_err="$work/err" start_game || fail "no game window"
}

check_gone() {  # $1: what happened to the display
  wait_game 2
  [ "$game_status" != timeout ] || fail "$1: the game is still running 2 s later"
  [ "$game_status" = 1 ] || fail "$1: status $game_status, expected 1"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$1: expected one line on standard error, got: $(cat "$work/err")"
  grep -q 'connection to the X display was lost' "$work/err" || fail "$1: said $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$1: printed on standard output: $(cat "$work/out")"
  echo "$1: ended with status 1 and: $(cat "$work/err")"
}

start_display
start_game_with_stderr
end_x_server "$xvfb_pid" "$DISPLAY"
check_gone "X server killed"

start_display
start_game_with_stderr
xdotool windowkill "$window"
check_gone "window killed"
stop_display
echo "lost display: ok"
