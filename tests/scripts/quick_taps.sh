#!/usr/bin/env bash
# Quick taps in a real window, each acting on the first try: a 12 ms tap
# (xdotool key) of RETURN on the title plays, of 'p' in the level pauses it
# and of 'p' again plays on, of 'q' shows the quit prompt, of 'n' goes back to
# the title and of 'h' shows the high scores. A tap that falls between two of
# the game's readings of the keys is still seen. (A tapped SPACE is read the
# same way: the in-process key tests tap it.)
set -euo pipefail
exe=$1 run_dir=$2 build_dir=$3
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT


# The box in the middle: the prompt's is wide, the "Paused" one narrow.
box() {
  local wide=0 middle=0
  is_teal "$1" 200 229 && wide=1
  is_teal "$1" 320 229 && middle=1
  if ((wide)); then echo prompt; elif ((middle)); then echo paused; else echo none; fi
}

# Pictures of the game's window: the level and its box, the title (no HUD
# strip), the high scores.
level_with() { is_teal "$1" 638 2 && [ "$(box "$1")" = "$2" ]; }
box_is() { [ "$(box "$1")" = "$2" ]; }
no_hud() { ! is_teal "$1" 638 2; }
score_table() { is_teal "$1" 170 100; }

start_display
game_log="$work/game.log" start_game
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_passes 38

tap Return
wait_until 30 shot_where "$work/level.png" level_with none || true
is_teal "$work/level.png" 638 2 || fail "a RETURN tap on the title should start a level"
[ "$(box "$work/level.png")" = none ] || fail "the level should show no box yet"

tap p
wait_until 30 shot_where "$work/paused.png" box_is paused || true
[ "$(box "$work/paused.png")" = paused ] || fail "a 'p' tap should pause the level ($(box "$work/paused.png"))"
tap p
wait_until 30 shot_where "$work/resumed.png" box_is none || true
[ "$(box "$work/resumed.png")" = none ] || fail "a second 'p' tap should play on ($(box "$work/resumed.png"))"

tap q
wait_until 30 shot_where "$work/prompt.png" box_is prompt || true
[ "$(box "$work/prompt.png")" = prompt ] || fail "a 'q' tap in the level should show the quit prompt"

tap n
wait_until 30 shot_where "$work/title.png" no_hud || true
is_teal "$work/title.png" 638 2 && fail "an 'n' tap at the prompt should lead to the title"

tap h
wait_until 30 shot_where "$work/scores.png" score_table || true
is_teal "$work/scores.png" 170 100 || fail "an 'h' tap on the title should show the high scores"

tap q
wait_passes 15
kill -0 "$game_pid" 2>/dev/null || fail "a 'q' tap on the high scores should lead to the title, not end the game"
tap q
wait_game 60
[ "$game_status" = 0 ] || fail "a 'q' tap on the title should end the game with 0, got $game_status"
[ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work"/*.png "$KEEP_SCREENSHOTS"/
echo "quick taps: ok"
