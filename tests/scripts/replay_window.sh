#!/usr/bin/env bash
# --replay FILE in a real window under a window manager (openbox): a recorded
# game plays at its own pace to its end and the game ends with 0; the keys of
# the game (RETURN, the arrows, h, n, y, p, SPACE) do nothing to it, for it
# still ends as recorded; F11 switches it full screen and back; ESC, q and
# the window's close button each end it at once with 0.
set -euo pipefail
exe=$1 run_dir=$2 build_dir=$3
. "$(dirname "$0")/lib/window.bash"
replays=$(cd "$(dirname "$0")/../replays" && pwd)
work=$(mktemp -d)
trap 'stop_display; [ -z "${wm_pid:-}" ] || kill "$wm_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

for tool in openbox xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/install-deps.sh test)"; exit 77; }
done

xvfb_screen=1024x768x24 start_display
start_openbox


# The title, the high scores and two quit levels, about 14 s of play; the
# player's keys pressed meanwhile are not the recording's.
game_log="$work/whole.log" start_game --replay "$replays/quit_title_scores.rep"
xdotool windowactivate --sync "$window" 2>/dev/null || true
for key in Return Left Right Up Down space h n y p; do
  tap "$key"
  sleep 0.2
done
# Classic SDL 1.2.15 goes full screen by changing the X server's video mode,
# which Xvfb cannot do: its window stays 640x480 (so full_screen.sh runs on
# sdl12-compat only).
if [ "${BRINEHOP_SDL:-}" != classic ]; then
  press F11
  wait_size 1024x768 || fail "F11 should switch the replay full screen, the window is $(size)"
  sleep 1
  press F11
  wait_size 640x480 || fail "F11 again should give the 640x480 window back, not $(size)"
fi
wait_game 40
[ "$game_status" = 0 ] || fail "a replay shown to its end should end with 0, got $game_status: $(cat "$work/whole.log")"
[ ! -s "$work/whole.log" ] || fail "a replay shown to its end should say nothing, it said: $(cat "$work/whole.log")"

# A won level: stopped mid-level by ESC, by q and by the close button.
for stop in Escape q close; do
  game_log="$work/$stop.log" start_game --replay "$replays/won_level_next_close.rep"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  sleep 3
  shot "$work/$stop.png"
  is_teal "$work/$stop.png" 638 2 || fail "3 s into the replay a level should show (its HUD)"
  if [ "$stop" = close ]; then "$build_dir/send_close_request" "$window"; else tap "$stop"; fi
  wait_game 3
  [ "$game_status" = 0 ] || fail "$stop should end the replay at once with 0, got $game_status"
done
echo "replay window: ok"
