#!/usr/bin/env bash
# A game in a real window: the title, a level with its HUD, the penguin and the
# fish, the prompt after the level runs out of time, back to the title, the
# high-score table, and out; then a second game whose level is quit with 'q'.
#
# Every key here is held for a good part of a second. A key acts only on the
# screen it was pressed on: held on into the next screen, it does nothing there
# until it has been let go.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

# "dark far_orange" of a screenshot below the HUD's rows: the penguin's dark
# pixels, and orange pixels more than 45 pixels from their centre (fish).
sprites() {
  convert "$1" -depth 8 txt:- | awk '
    BEGIN { FS = "[(),: ]+" }
    NR > 1 {
      x = $1; y = $2; r = $3; g = $4; b = $5
      if (y >= 32 && r < 80 && g < 80 && b < 120) { dark++; sx += x; sy += y }
      if (y >= 32 && r > 200 && g > 90 && g < 200 && b < 100) { ox[++n] = x; oy[n] = y }
    }
    END {
      if (dark > 0) { cx = sx / dark; cy = sy / dark }
      for (i = 1; i <= n; i++) if (dark == 0 || (ox[i] - cx)^2 + (oy[i] - cy)^2 > 45^2) far++
      printf "%d %d\n", dark + 0, far + 0
    }'
}

# First and last row of the teal run in column x: "top bottom".
teal_run() {
  convert "$1" -crop "1x480+$2+0" +repage -depth 8 txt:- | awk '
    BEGIN { FS = "[(),: ]+"; top = -1 }
    NR > 1 { teal = $3 <= 6 && $4 >= 122 && $4 <= 134 && $5 >= 122 && $5 <= 134
             if (teal && top < 0) top = $2; if (teal) bottom = $2 }
    END { print top, bottom }'
}

# Pictures of the game's window: a level with its HUD strip, the penguin and
# fish drawn (all that is checked of it below); no HUD strip (the title); the
# high-score panel.
level_drawn() {
  local dark fishy
  is_teal "$1" 481 2 && is_teal "$1" 638 2 && ! is_teal "$1" 470 2 || return 1
  read -r dark fishy < <(sprites "$1")
  ((dark >= 200))
}
no_hud() { ! is_teal "$1" 638 2; }
score_panel() { is_teal "$1" 162 240 && is_teal "$1" 477 240; }

start_display
game_log="$work/game.log" start_game
wait_passes 38
shot "$work/title.png"

press Return
wait_until 30 shot_where "$work/level.png" level_drawn || true
is_teal "$work/level.png" 481 2 || fail "the HUD strip should start at x = 480"
is_teal "$work/level.png" 638 2 || fail "the HUD strip should reach the right edge"
is_teal "$work/level.png" 470 2 && fail "nothing teal left of the HUD strip"
read -r dark fishy < <(sprites "$work/level.png")
((dark >= 200)) || fail "the penguin should be drawn ($dark dark pixels)"
# A fish swimming close by the penguin, or seen from its back as it heads
# straight up or down, shows little orange: the fish get a few more looks.
for _ in 1 2 3 4; do
  ((fishy >= 60)) && break
  wait_passes 10
  shot "$work/level-again.png"
  read -r _ fishy < <(sprites "$work/level-again.png")
done
((fishy >= 60)) || fail "the fish should be drawn ($fishy orange pixels away from the penguin)"

# Untouched, the level runs out of time after 30 seconds and the prompt
# stands over its last frame. 775 passes of the game, 40 ms each at least, are
# 31 seconds or more of its clock.
wait_passes 775 150
shot "$work/prompt.png"
# On a machine so loaded that the game had no time for over a second, the
# level pauses itself, as after any stall (pause_window checks that): p plays
# it on to its end.
prompt_or_paused() { is_teal "$1" 200 229 && is_teal "$1" 320 229 || paused_box "$1"; }
for _ in 1 2 3; do
  paused_box "$work/prompt.png" || break
  echo "the level paused itself after a stall of the loaded machine: p plays it on"
  press p
  wait_passes 13
  wait_until 150 shot_where "$work/prompt.png" prompt_or_paused || true
done
# Above its letters the box is plain teal, whichever prompt it holds.
for x in 200 320 440; do
  is_teal "$work/prompt.png" "$x" 229 ||
    fail "the prompt box should stand in the middle (x = $x) (the picture: $(keep_picture "$work/prompt.png"))"
done
is_teal "$work/prompt.png" 120 240 && fail "the prompt box is narrower than the screen"
is_teal "$work/prompt.png" 638 2 || fail "the level's last frame should stay under the prompt"
kill -0 "$game_pid" || fail "the game ended at the prompt"

press n
wait_passes 25
wait_until 30 shot_where "$work/back.png" no_hud || true
# The title screen draws the sky over the last frame's HUD strip.
is_teal "$work/back.png" 638 2 && fail "'n' should leave the prompt for the title screen"

press h
wait_until 30 shot_where "$work/scores.png" score_panel || true
is_teal "$work/scores.png" 162 240 || fail "the high-score panel should start at x = 160"
is_teal "$work/scores.png" 477 240 || fail "the high-score panel should reach x = 479"
is_teal "$work/scores.png" 157 240 && fail "nothing teal left of the high-score panel"
# Twelve lines of the font high, about the middle of the screen.
read -r top bottom < <(teal_run "$work/scores.png" 165)
height=$((bottom - top + 1))
((height % 12 == 0 && top == 240 - height / 2)) || fail "panel rows $top..$bottom: not 12 lines about the middle"
((height >= 12 * 20 && height <= 12 * 32)) || fail "panel $height rows high"

# RETURN leaves the table and does nothing more; 'q' on the title ends the game.
press Return
wait_passes 13
kill -0 "$game_pid" || fail "RETURN on the high-score table ended the game"
shot "$work/back-again.png"
is_teal "$work/back-again.png" 638 2 && fail "RETURN held from the table started a level"
press q 1
wait_game 60
[ "$game_status" = 0 ] || fail "the game should end with status 0, got $game_status"

# A second game: 'q' held in a level shows the quit prompt, which waits; 'q'
# again goes to the title, and 'q' there ends the game, status 0.
game_log="$work/game2.log" start_game
wait_passes 38
press Return
# Look until the level's HUD shows.
level=
kill -0 "$game_pid" || fail "the second game ended before its level"
wait_until 30 shot_where "$work/level2.png" is_teal 638 2 && level=yes
kill -0 "$game_pid" || fail "the second game ended before its level"
[ -n "$level" ] || fail "RETURN on the second game's title should start a level"
press q 0.5
wait_passes 13
kill -0 "$game_pid" || fail "'q' held in a level ended the game"
prompt=
quit_prompt() { is_teal "$1" 320 229 && is_teal "$1" 200 229; }
wait_until 30 shot_where "$work/quit-prompt.png" quit_prompt && prompt=yes
[ -n "$prompt" ] || fail "'q' in a level should show the quit prompt"
press q 0.5
wait_passes 13
kill -0 "$game_pid" || fail "'q' at the quit prompt ended the game"
press q 0.5
wait_game 60
[ "$game_status" = 0 ] || fail "status 0 expected after 'q' held in a level, got $game_status"
[ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$work"/*.png "$KEEP_SCREENSHOTS"/
echo "play window: ok"
