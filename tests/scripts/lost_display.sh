#!/usr/bin/env bash
# The display goes away under a running game: first the X server is killed,
# then, on a new server, the game's window is killed as xkill would. Each time
# the game must be gone within 2 s, with status 1 and one line on standard
# error, instead of spinning in its exit handlers on the dead connection.
# Then the server is killed just as the game writes to it, many times.
set -euo pipefail
exe=$1 run_dir=$2 build_dir=$3
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

# Starts the game with its standard error kept apart, and waits for its window.
start_game_with_stderr() {
  game_log="$work/out" game_err="$work/err" start_game || fail "no game window"
}

check_gone() {  # $1: what happened to the display; $2: how long it may take (2 s)
  wait_game "${2:-2}"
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

# The server killed at the very moment the game writes to it (tests/x_hang_up.cpp,
# preloaded): in the middle of a frame's flip and at any other write, at
# several moments of the title, of a level and of a shown replay. The write
# meets a connection that has just hung up; the game must not die of it
# (SIGPIPE, status 141) but say so and end with 1, every time.
probe=$build_dir/tests/libx_hang_up.so
[ -e "$probe" ] || fail "no $probe: build the tests' target x_hang_up"
replays=$(cd "$(dirname "$0")/../replays" && pwd)
hang_up() {  # $1 flip or any, $2 ms after the first frame, $3 title, level or replay
  local args=()
  [ "$3" = replay ] && args=(--replay "$replays/won_level_next_close.rep")
  start_display
  (
    cd "$run_dir"
    exec 2>"$work/err"
    LD_PRELOAD=$probe BRINEHOP_HANG_UP_SERVER=$xvfb_pid BRINEHOP_HANG_UP_AFTER=$2 \
      BRINEHOP_HANG_UP_IN=$1 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
      SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec env $(game_library_env) "$exe" "${args[@]}"
  ) >"$work/out" &
  game_pid=$!
  if [ "$3" = level ] && wait_for_window; then press Return; fi
  # The game ends within 2 s of the kill, which comes $2 ms after its first
  # frame: the bound is generous for a loaded machine.
  check_gone "X server killed at a write ($1) $2 ms into the $3" 60
  kill -0 "$xvfb_pid" 2>/dev/null && fail "a write ($1) $2 ms into the $3: the probe did not kill the X server"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  remove_stale_x_files "$DISPLAY"
}
for moment in "flip 200 title" "any 700 title" "flip 1300 title" "flip 2500 level" "any 3100 level" \
  "flip 3700 level" "flip 1500 replay" "any 2600 replay"; do
  hang_up $moment
done
echo "lost display: ok"
