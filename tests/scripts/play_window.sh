#!/usr/bin/env bash
# A game in a real window: the title, a level with its HUD, the prompt after
# the level runs out of time, back to the title, the high-score table, and out.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

is_teal() {  # the text and panel colour (0,128,128), after the 16-bit screen
  close_colour "$(pixel "$1" "$2" "$3")" "0 128 128" 6
}

start_display
start_game
sleep 1.5
screenshot "$work/title.png"

press Return
sleep 1
screenshot "$work/level.png"
is_teal "$work/level.png" 481 2 || fail "the HUD strip should start at x = 480"
is_teal "$work/level.png" 638 2 || fail "the HUD strip should reach the right edge"
is_teal "$work/level.png" 470 2 && fail "nothing teal left of the HUD strip"

# Untouched, the level runs out of time after 30 seconds and the prompt
# stands over its last frame.
sleep 31
screenshot "$work/prompt.png"
# Above its letters the box is plain teal, whichever prompt it holds.
for x in 200 320 440; do
  is_teal "$work/prompt.png" "$x" 229 || fail "the prompt box should stand in the middle (x = $x)"
done
is_teal "$work/prompt.png" 120 240 && fail "the prompt box is narrower than the screen"
kill -0 "$game_pid" || fail "the game ended at the prompt"

press n
sleep 1
screenshot "$work/back.png"
# The title screen draws the sky over the last frame's HUD strip.
is_teal "$work/back.png" 638 2 && fail "'n' should leave the prompt for the title screen"

press h
sleep 1
screenshot "$work/scores.png"
is_teal "$work/scores.png" 162 240 || fail "the high-score panel should start at x = 160"
is_teal "$work/scores.png" 477 240 || fail "the high-score panel should reach x = 479"
is_teal "$work/scores.png" 157 240 && fail "nothing teal left of the high-score panel"

# RETURN leaves the table (and, still held, may start a level); 'q' held ends
# whatever follows and then the program from the title screen.
press Return
press q 1
wait_game 10
[ "$game_status" = 0 ] || fail "the game should end with status 0, got $game_status"
[ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work"/*.png "$KEEP_SCREENSHOTS"/
echo "play window: ok"
