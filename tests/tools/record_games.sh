#!/usr/bin/env bash
# Records the real games kept in tests/replays by playing the built game in a
# window under Xvfb: each session below starts the game with --record, plays
# it with xdotool (and tests/tools/fish_chaser.py where a level must be won)
# and keeps the recording when the game has ended by itself. The test run
# verifies every tests/replays/*.rep on both SDL 1.2 libraries.
#
#   tests/tools/record_games.sh BUILD_DIR SESSION...
#
# Sessions:
#   won_level_next_close  RETURN; level 1 won by chasing the fish; y at the
#                         prompt; level 2 chased for a few seconds; the
#                         window's close button mid-level.
#   quit_title_scores     the high scores from the title and back; RETURN;
#                         q mid-level; y at "You quit!"; ESC mid-level; n;
#                         q on the title.
# With BRINEHOP_SDL=classic (and BRINEHOP_BUILD_DIR) the game runs on classic
# SDL 1.2.15 and the recording's name ends in _on_classic.
# Needs Xvfb, openbox, xdotool and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
exe=$build/run/brinehop
run_dir=$build/run
replays=$here/../replays
source "$here/../scripts/lib/window.bash"

start_display
trap '[ -z "${wm_pid:-}" ] || kill "$wm_pid" 2>/dev/null; stop_display' EXIT
start_openbox

chase() {
  python3 "$here/fish_chaser.py" "$exe" "$game_pid" "$window" "$1"
}

for session in "$@"; do
  out=$(mktemp /tmp/record.XXXXXX.rep)
  rm -f "$out"
  start_game --record "$out"
  sleep 1.5
  case $session in
    won_level_next_close)
      tap Return
      sleep 0.5
      chase 30
      sleep 1
      tap y
      sleep 0.5
      chase 4
      "$build/send_close_request" "$window"
      ;;
    quit_title_scores)
      tap h
      sleep 2
      tap Return
      sleep 1
      tap Return
      sleep 3
      tap q
      sleep 1
      tap y
      sleep 2
      tap Escape
      sleep 1
      tap n
      sleep 1.5
      tap q
      ;;
    *)
      echo "no session $session" >&2
      exit 2
      ;;
  esac
  wait_game 10
  [ "$game_status" = 0 ] || fail "$session: the game ended with $game_status"
  echo "$session: $(cd "$run_dir" && "$exe" --verify "$out" 2>&1)"
  mv "$out" "$replays/$session${BRINEHOP_SDL:+_on_$BRINEHOP_SDL}.rep"
done
