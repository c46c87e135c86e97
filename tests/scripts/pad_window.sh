#!/usr/bin/env bash
# The game played with a gamepad in a real window, started as a player starts
# it: a preloaded library attaches a virtual game controller to the SDL2
# library under sdl12-compat as the game starts its joysticks, and the script
# moves the controller's buttons. The game must have asked for the fixed
# controller layout itself. A plays, Back quits the level and shows the quit
# prompt, B goes back to the title, and Back there ends the game with status 0.
# (Steering and dashing are checked frame by frame in pad_test.cpp.)
set -euo pipefail
exe=$1 run_dir=$2 build_dir=$3
. "$(dirname "$0")/lib/window.bash"
. "$(dirname "$0")/lib/virtual_pad.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
use_virtual_pad "$build_dir" "$work"

running() {
  kill -0 "$game_pid" 2>/dev/null
}
in_level() { is_teal "$1" 638 2; }
quit_prompt() { is_teal "$1" 200 229 && is_teal "$1" 320 229 && is_teal "$1" 440 229; }
title_without_box() { ! is_teal "$1" 638 2 && ! is_teal "$1" 320 229; }

start_display
game_log="$work/game.log" start_game
wait_passes 38
check_virtual_pad "$work/game.log"

shot "$work/title.png"
is_teal "$work/title.png" 638 2 && fail "the title should show first"
tap_button 0  # A
wait_until 30 shot_where "$work/level.png" in_level || true
is_teal "$work/level.png" 638 2 || fail "A should start a level (no HUD strip)"

tap_button 4  # Back
wait_until 30 shot_where "$work/quit-prompt.png" quit_prompt || true
for x in 200 320 440; do
  is_teal "$work/quit-prompt.png" "$x" 229 || fail "Back should quit the level and show the quit prompt (x = $x)"
done
running || fail "the game ended after Back in a level"

tap_button 1  # B
wait_until 30 shot_where "$work/title-again.png" title_without_box || true
running || fail "the game ended after B at the prompt"
is_teal "$work/title-again.png" 638 2 && fail "B at the prompt should lead to the title"
is_teal "$work/title-again.png" 320 229 && fail "the prompt box should be gone"

tap_button 4  # Back
wait_game 60
[ "$game_status" = 0 ] || fail "Back on the title should end the game with status 0, got $game_status"
[ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work"/*.png "$KEEP_SCREENSHOTS"/
echo "pad window: ok"
