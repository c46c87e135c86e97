#!/usr/bin/env bash
# A game recorded in a real window over an old replay, ended in its level by
# Ctrl+C (SIGINT) and then by SIGTERM: each time the game ends as the close
# button ends it, then by that signal (130 and 143 in the shell), leaves no
# part file, and --verify plays the recording in place to its end (status 0,
# the level quit by the close). A second signal while the first is being
# handled is not sent here: it ends the game at once.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
replays=$(cd "$(dirname "$0")/../replays" && pwd)
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

start_display

for signal in INT TERM; do
  game=$work/game.rep
  cp "$replays/quit_title_scores.rep" "$game"
  game_log="$work/game.log" start_game --record "$game"
  wait_passes 25
  tap Return
  wait_until 30 shot_where "$work/level.png" is_teal 638 2 || true
  press Right 1
  kill -0 "$game_pid" || fail "SIG$signal: the game ended before the signal: $(cat "$work/game.log")"
  kill -s "$signal" "$game_pid"
  wait_game 60
  case $signal in INT) expected=130 ;; TERM) expected=143 ;; esac
  [ "$game_status" = "$expected" ] || fail "SIG$signal: the game ended with $game_status, not $expected: $(cat "$work/game.log")"
  ! grep -q 'brinehop:' "$work/game.log" || fail "SIG$signal: the game said: $(cat "$work/game.log")"
  parts=$(ls "$game".part-* 2>/dev/null || true)
  [ -z "$parts" ] || fail "SIG$signal: a part file was left: $parts"
  cmp -s "$game" "$replays/quit_title_scores.rep" && fail "SIG$signal: the old replay is still in place"
  status=0
  verdict=$(cd "$run_dir" && "$exe" --verify "$game" 2>&1) || status=$?
  [ "$status" = 0 ] || fail "SIG$signal: --verify ended with $status: $verdict"
  case $verdict in
    *": 1 level, "*"every level ended as recorded") ;;
    *) fail "SIG$signal: --verify said: $verdict" ;;
  esac
  echo "SIG$signal: status $game_status; $verdict"
  rm -f "$game"
done
