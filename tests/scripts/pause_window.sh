#!/usr/bin/env bash
# A level in a real window that waits for the player, under a window manager
# that can minimise (openbox). Minimised, the level pauses: restored, it shows
# "Paused" over its last frame with the HUD's seconds standing, until 'p'
# plays on. The game stopped for 3 s (SIGSTOP, then SIGCONT) comes back
# paused, with the seconds the HUD showed before the stop; 'p' plays on and
# the seconds count down again.
set -euo pipefail
exe=$1 run_dir=$2 build_dir=$3
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; [ -z "${wm_pid:-}" ] || kill "$wm_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

for tool in openbox xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/install-deps.sh test)"; exit 77; }
done

start_display
start_openbox

# The HUD's strip with the score and the seconds, as raw pixels.
hud() { convert "$1" -crop 160x24+480+0 +repage rgb:- | md5sum | cut -d' ' -f1; }
no_paused_box() { ! paused_box "$1"; }
in_level() { is_teal "$1" 638 2; }
# Played on after the stop: no box, the seconds moved on, the level still there.
playing_on() { ! paused_box "$1" && [ "$(hud "$work/stopped.png")" != "$(hud "$1")" ] && is_teal "$1" 638 2; }

game_log="$work/game.log" start_game
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_passes 25
tap Return
wait_until 30 shot_where "$work/level.png" in_level || true
is_teal "$work/level.png" 638 2 || fail "RETURN should start a level"

xdotool windowminimize --sync "$window"
wait_passes 38
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap --sync "$window"
wait_until 30 shot_where "$work/minimised.png" paused_box || true
paused_box "$work/minimised.png" || fail "a level minimised should show \"Paused\" when restored"
wait_passes 30
# A frame the game has drawn since (the window server may show it black a
# moment after a restore): the box, and the HUD as it was.
wait_until 30 shot_where "$work/minimised-later.png" paused_box || true
[ "$(hud "$work/minimised.png")" = "$(hud "$work/minimised-later.png")" ] ||
  fail "the HUD's seconds should stand while paused"
paused_box "$work/minimised-later.png" || fail "a level should not play on by itself after a restore"
tap p
wait_until 30 shot_where "$work/resumed.png" no_paused_box || true
paused_box "$work/resumed.png" && fail "'p' should play on after the restore"

# The stop: the window keeps the last frame drawn before it. Of the stalled
# pass one frame's 40 ms is played, so the seconds may tick once across it
# (1 time in 25): then the stop is tried once more. Seconds played during the
# stop would show on both tries.
for try in 1 2; do
  kill -STOP "$game_pid"
  shot "$work/stopped.png"
  sleep 3
  kill -CONT "$game_pid"
  wait_until 30 shot_where "$work/after-stop.png" paused_box || true
  paused_box "$work/after-stop.png" || fail "three seconds stopped should show \"Paused\""
  [ "$(hud "$work/stopped.png")" = "$(hud "$work/after-stop.png")" ] && break
  [ "$try" = 1 ] || fail "the HUD's seconds after the stop should be those before it (twice they were not)"
  tap p
  wait_until 30 shot_where "$work/resumed-$try.png" no_paused_box || true
done
tap p
wait_passes 55
wait_until 30 shot_where "$work/playing.png" playing_on || true
paused_box "$work/playing.png" && fail "'p' should play on after the stop"
[ "$(hud "$work/stopped.png")" = "$(hud "$work/playing.png")" ] &&
  fail "the seconds should count down again after 'p'"
is_teal "$work/playing.png" 638 2 || fail "the level should still be playing"

"$build_dir/send_close_request" "$window" || fail "could not send the close request"
wait_game 60
[ "$game_status" = 0 ] || fail "the close button: status 0 expected, got $game_status"
[ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work"/*.png "$KEEP_SCREENSHOTS"/
echo "pause window: ok"
