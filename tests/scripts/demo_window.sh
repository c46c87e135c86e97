#!/usr/bin/env bash
# The title's demo in a real window: left alone, the title shows for 20
# seconds and then a level plays by itself with "Demo" in small white letters
# edged in dark in the top left corner, the HUD at the top right. m, Alt+Enter
# and F11 let it play on. RETURN ends
# it at once: the title is back and stays, the RETURN that ended the demo
# starting no game; 'q' then ends the game with status 0, with nothing said
# about the demo on standard error.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

[ -s "$run_dir/data/demo.rep" ] || fail "no data/demo.rep in $run_dir"

# The title: no HUD strip, the pulsing teal panel in the middle, no mark.
title_shows() {
  ! is_teal "$1" 638 2 && is_teal_panel "$1" && (( $(mark_pixels "$1") < 20 ))
}
read -r title_w title_h < <(identify -format '%w %h\n' "$run_dir/data/images/title.png")
is_teal_panel() {
  local c
  c=($(pixel "$1" $((320 - title_w / 2 + 1)) $((240 - title_h / 2 + 1))))
  (( ${c[0]} <= 40 && ${c[1]} >= 120 && ${c[1]} <= 167 && ${c[2]} >= 120 && ${c[2]} <= 167 ))
}

start_display
game_log="$work/game.log" game_err="$work/game.err" start_game
shown=$SECONDS

# Well before its 20 seconds the title stands.
sleep 15
shot "$work/title.png"
title_shows "$work/title.png" || fail "the title should show 15 s after the start"

# From 20 s on the demo's level comes: its HUD and the mark.
demo=
while (( SECONDS - shown < 32 )); do
  shot "$work/demo.png"
  if is_teal "$work/demo.png" 638 2 && (( $(mark_pixels "$work/demo.png") >= 40 )); then
    demo=yes
    break
  fi
  sleep 0.5
done
[ -n "$demo" ] || fail "no demo with its mark 32 s after the start (the mark has $(mark_pixels "$work/demo.png") edged white pixels)"
(( SECONDS - shown >= 19 )) || fail "the demo began before 20 s"
echo "demo: began $((SECONDS - shown)) s after the window showed; mark: $(mark_pixels "$work/demo.png") edged white pixels"
# Half a second of the game's passes on, then the level as checked below, once drawn.
demo_moved_on() {
  local moved
  is_teal "$1" 638 2 || return 1
  convert "$1" -crop 640x200+0+250 +repage "$work/demo-later-sea.png"
  convert "$work/demo.png" -crop 640x200+0+250 +repage "$work/demo-sea.png"
  moved=$(compare -metric AE "$work/demo-sea.png" "$work/demo-later-sea.png" null: 2>&1) || true
  (( ${moved%% *} > 200 ))
}
wait_passes 13
wait_until 30 shot_where "$work/demo-later.png" demo_moved_on || true
is_teal "$work/demo-later.png" 638 2 || fail "the demo's level should still play half a second on"
for picture in demo demo-later; do
  convert "$work/$picture.png" -crop 640x200+0+250 +repage "$work/$picture-sea.png"
done
moved=$(compare -metric AE "$work/demo-sea.png" "$work/demo-later-sea.png" null: 2>&1) || true
(( ${moved%% *} > 200 )) || fail "the demo's level does not move: $moved pixels changed under the water"

# m, Alt+Enter and F11, quick taps as a player makes them, act as on every
# screen and let the demo play on: its level and its mark are still there.
for key in m alt+Return F11 m; do
  tap "$key"
  sleep 0.3
done
wait_passes 8
shot "$work/demo-keys.png"
is_teal "$work/demo-keys.png" 638 2 && (( $(mark_pixels "$work/demo-keys.png") >= 40 )) ||
  fail "m, Alt+Enter or F11 ended the demo"

# RETURN ends the demo and starts nothing, however long it is held.
press Return 1
wait_until 30 shot_where "$work/back.png" title_shows || true
title_shows "$work/back.png" || fail "RETURN should end the demo and show the title"
wait_passes 25
shot "$work/back-later.png"
title_shows "$work/back-later.png" || fail "the RETURN that ended the demo started a game"
kill -0 "$game_pid" || fail "the game ended after the demo"

press q
wait_game 60
[ "$game_status" = 0 ] || fail "the game should end with status 0 after 'q', got $game_status"
if grep -q demo "$work/game.err"; then fail "the game said: $(cat "$work/game.err")"; fi
[ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work"/*.png "$KEEP_SCREENSHOTS"/
echo "demo window: ok"
