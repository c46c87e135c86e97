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
paused_box() { is_teal "$1" 320 229 && ! is_teal "$1" 200 229; }

game_log="$work/game.log" start_game
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1
tap Return
sleep 0.8
shot "$work/level.png"
is_teal "$work/level.png" 638 2 || fail "RETURN should start a level"

xdotool windowminimize --sync "$window"
sleep 1.5
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap --sync "$window"
sleep 0.5
shot "$work/minimised.png"
paused_box "$work/minimised.png" || fail "a level minimised should show \"Paused\" when restored"
sleep 1.2
shot "$work/minimised-later.png"
[ "$(hud "$work/minimised.png")" = "$(hud "$work/minimised-later.png")" ] ||
  fail "the HUD's seconds should stand while paused"
paused_box "$work/minimised-later.png" || fail "a level should not play on by itself after a restore"
tap p
sleep 0.5
shot "$work/resumed.png"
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
  sleep 0.6
  shot "$work/after-stop.png"
  paused_box "$work/after-stop.png" || fail "three seconds stopped should show \"Paused\""
  [ "$(hud "$work/stopped.png")" = "$(hud "$work/after-stop.png")" ] && break
  [ "$try" = 1 ] || fail "the HUD's seconds after the stop should be those before it (twice they were not)"
  tap p
  sleep 0.5
done
tap p
sleep 2.2
shot "$work/playing.png"
paused_box "$work/playing.png" && fail "'p' should play on after the stop"
[ "$(hud "$work/stopped.png")" = "$(hud "$work/playing.png")" ] &&
  fail "the seconds should count down again after 'p'"
is_teal "$work/playing.png" 638 2 || fail "the level should still be playing"

"$build_dir/send_close_request" "$window" || fail "could not send the close request"
wait_game 2
[ "$game_status" = 0 ] || fail "the close button: status 0 expected, got $game_status"
[ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work"/*.png "$KEEP_SCREENSHOTS"/
echo "pause window: ok"
