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

start_display
game_log="$work/game.log" start_game
sleep 1.5
check_virtual_pad "$work/game.log"

shot "$work/title.png"
is_teal "$work/title.png" 638 2 && fail "the title should show first"
tap_button 0  # A
sleep 1
shot "$work/level.png"
is_teal "$work/level.png" 638 2 || fail "A should start a level (no HUD strip)"

tap_button 4  # Back
sleep 1
shot "$work/quit-prompt.png"
for x in 200 320 440; do
  is_teal "$work/quit-prompt.png" "$x" 229 || fail "Back should quit the level and show the quit prompt (x = $x)"
done
running || fail "the game ended after Back in a level"

tap_button 1  # B
sleep 1
running || fail "the game ended after B at the prompt"
shot "$work/title-again.png"
is_teal "$work/title-again.png" 638 2 && fail "B at the prompt should lead to the title"
is_teal "$work/title-again.png" 320 229 && fail "the prompt box should be gone"

tap_button 4  # Back
wait_game 3
[ "$game_status" = 0 ] || fail "Back on the title should end the game with status 0, got $game_status"
[ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work"/*.png "$KEEP_SCREENSHOTS"/
echo "pad window: ok"
