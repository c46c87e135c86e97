#!/usr/bin/env bash
# The screen flow in a real window, with quick taps as a player makes them: a
# key acts only on the screen it was pressed on. RETURN plays; a 120 ms tap of
# 'q' in the level shows the quit prompt, which waits; another tap goes back to
# the title, and the game goes on; 'h' and a quick ESC leave the high scores
# for a whole title screen. The window's close button ends the game with
# status 0 within a second, once on the title and once in a level.
set -euo pipefail
exe=$1 run_dir=$2 build_dir=$3
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

tap() {  # a quick tap of a key, 120 ms
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool keydown "$1"
  sleep 0.12
  xdotool keyup "$1"
}

running() {
  kill -0 "$game_pid" 2>/dev/null
}

close_window() {
  "$build_dir/send_close_request" "$window" || fail "could not send the close request"
}

# The close button ends the game within a second of its own (25 passes): sent,
# then waited for as long as the machine takes. $1: where.
check_closed() {
  local sent passes
  sent=$(flips)
  close_window
  wait_game 60
  passes=$(($(flips) - sent))
  [ "$game_status" = 0 ] && ((passes <= 25)) ||
    fail "the close button $1: status 0 within a second expected, got $game_status after $passes passes"
}

# Pictures of the game's window.
in_level() { is_teal "$1" 638 2; }
quit_prompt() {
  local x
  for x in 200 320 440; do is_teal "$1" "$x" 229 || return 1; done
  is_teal "$1" 638 2
}
title_without_box() { ! is_teal "$1" 638 2 && ! is_teal "$1" 320 229; }
score_table() { is_teal "$1" 170 100; }
title_without_table() {
  local point x y
  for point in "170 100" "470 100" "320 150" "170 380" "470 380"; do
    read -r x y <<<"$point"
    is_teal "$1" "$x" "$y" && return 1
  done
  close_colour "$(pixel "$1" 170 100)" "$(pixel "$sky" $((170 % sky_w)) $((100 % sky_h)))" 12
}
# What a picture shows, in words, for a failure's message.
what_shows() {
  if quit_prompt "$1"; then echo "the quit prompt"
  elif paused_box "$1"; then echo "a paused level"
  elif in_level "$1"; then echo "a level"
  elif score_table "$1"; then echo "the high scores"
  elif title_without_box "$1"; then echo "the title"
  else echo "something else: $(pixel "$1" 320 229) in the middle"
  fi
}
sky=$run_dir/data/images/sky2.png
read -r sky_w sky_h < <(identify -format '%w %h\n' "$sky")

start_display
game_log="$work/game.log" start_game
wait_passes 38

press Return
wait_until 30 shot_where "$work/level.png" in_level || true
is_teal "$work/level.png" 638 2 || fail "RETURN should start a level (no HUD strip)"

# One second after the tap the level, 30 seconds long, cannot have run out:
# the box in the middle is the quit prompt, over the level's last frame.
tap q
wait_until 30 shot_where "$work/quit-prompt.png" quit_prompt || true
for x in 200 320 440; do
  is_teal "$work/quit-prompt.png" "$x" 229 || fail "a 'q' tap should show the quit prompt (x = $x)"
done
is_teal "$work/quit-prompt.png" 638 2 || fail "the level's last frame should stay under the prompt"
wait_passes 25
running || fail "the game ended after a 'q' tap in a level"
shot "$work/still-prompt.png"
is_teal "$work/still-prompt.png" 320 229 ||
  fail "the quit prompt should wait for an answer (it showed $(what_shows "$work/still-prompt.png"); the picture: $(keep_picture "$work/still-prompt.png"); the game's output: $(tail -n 5 "$work/game.log" | tr '\n' ' '))"

tap q
wait_until 30 shot_where "$work/title.png" title_without_box || true
running || fail "the game ended after a 'q' tap at the prompt"
is_teal "$work/title.png" 638 2 && fail "a 'q' tap at the prompt should lead to the title"
is_teal "$work/title.png" 320 229 && fail "the prompt box should be gone"

press h
wait_until 30 shot_where "$work/scores.png" score_table || true
is_teal "$work/scores.png" 170 100 || fail "'h' should show the high-score table"
tap Escape
wait_until 30 shot_where "$work/title-again.png" title_without_table || true
running || fail "the game ended after an ESC tap on the high-score screen"
# Where the table stood outside the title panel: sky above the water line, sea below.
for point in "170 100" "470 100" "320 150" "170 380" "470 380"; do
  read -r x y <<<"$point"
  is_teal "$work/title-again.png" "$x" "$y" && fail "the score table is still showing at ($x,$y)"
done
close_colour "$(pixel "$work/title-again.png" 170 100)" "$(pixel "$sky" $((170 % sky_w)) $((100 % sky_h)))" 12 ||
  fail "sky expected at (170,100) after the high scores"

check_closed "on the title"

game_log="$work/game2.log" start_game
wait_passes 38
press Return
wait_until 30 shot_where "$work/level2.png" in_level || true
is_teal "$work/level2.png" 638 2 || fail "the second game should be in a level"
check_closed "in a level"
[ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work"/*.png "$KEEP_SCREENSHOTS"/
echo "screen flow: ok"
