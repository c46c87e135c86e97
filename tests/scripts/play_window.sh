#!/usr/bin/env bash
# A tour of the game in a real window under Xvfb, driven with xdotool:
#   title -> RETURN -> a level (HUD strip, penguin, fish) -> a quick 'q' -> the
#   title -> RETURN -> the level runs out -> "You lost!  Play again? (y/n)" in its
#   teal box -> 'n' -> the title -> 'h' -> the high-score panel (x 160 to 479)
#   -> a quick RETURN -> the title -> 'q' -> status 0;
# then a second run: a level quit with 'q' held ends the game, status 0.
#
# Keys are held state, read once a pass: a key still held when the next screen
# reads the keyboard acts there too. Quitting a level, the prompt's keys are read
# a moment after the level's last frame, so 'q' is nearly always still down and
# the quit prompt is skipped; if it is still down when the title reads the keys,
# the game ends. Hence the quick taps (down and up within a few milliseconds),
# repeated until the game has seen one, where a screen is to be left but not the
# one after it.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
shots=${SHOTS:-$work}

teal="0 128 128"
is_teal() { close_colour "$(pixel "$1" "$2" "$3")" "$teal" 10; }

# The HUD: a teal strip across the top right quarter.
hud_shown() { is_teal "$1" 630 4 && is_teal "$1" 483 16; }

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

# Teal pixels in a block of the screenshot: count file x y w h.
teal_count() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | awk '
    BEGIN { FS = "[(),: ]+" }
    NR > 1 { d = ($3 > 10) + ($4 < 118 || $4 > 138) + ($5 < 118 || $5 > 138); if (d == 0) n++ }
    END { print n + 0 }'
}

# First and last row of the teal run in column x: "top bottom".
teal_run() {
  convert "$1" -crop "1x480+$2+0" +repage -depth 8 txt:- | awk '
    BEGIN { FS = "[(),: ]+"; top = -1 }
    NR > 1 { teal = $3 <= 10 && $4 >= 118 && $4 <= 138 && $5 >= 118 && $5 <= 138
             if (teal && top < 0) top = $2; if (teal) bottom = $2 }
    END { print top, bottom }'
}

# The title: no HUD, the pulsing teal panel behind the title picture.
title_shown() {
  ! hud_shown "$1" || return 1
  local c=($(pixel "$1" $((320 - title_w / 2 + 1)) $((240 - title_h / 2 + 1))))
  (( ${c[0]} <= 40 && ${c[1]} >= 120 && ${c[1]} <= 167 && ${c[2]} >= 120 && ${c[2]} <= 167 ))
}

alive() { kill -0 "$game_pid" 2>/dev/null || fail "the game ended early (${1:-})"; }

# Taps a key (down and up again within a few milliseconds) until check <file>
# holds; most taps fall between two reads of the keyboard and go unseen.
tap_until() {
  local key=$1 check=$2 what=$3 i
  for i in $(seq 100); do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool keydown "$key" sleep 0.002 keyup "$key"
    sleep 0.25
    alive "tapping $key for $what"
    screenshot "$work/tap.png"
    if "$check" "$work/tap.png"; then return 0; fi
  done
  fail "no $what after 100 taps of $key"
}

read -r title_w title_h < <(identify -format '%w %h\n' "$run_dir/data/images/title.png")

start_display
# Starts the game, and once more when SDL could not open the display (now and
# then it reports "x11 not available" under Xvfb and the window never shows).
open_game() {
  game_log=$1 start_game && return 0
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_log=$1 start_game || fail "no window: $(cat "$1")"
}

open_game "$work/game.log"
sleep 1.5
screenshot "$shots/title.png"
title_shown "$shots/title.png" || fail "title screen expected at start"

# RETURN: a level, drawn with the HUD, the penguin and two fish.
press Return
sleep 1.5
screenshot "$shots/level.png"
hud_shown "$shots/level.png" || fail "HUD strip expected in a level"
is_teal "$shots/level.png" 480 2 || fail "the HUD strip should start at x = 480"
is_teal "$shots/level.png" 639 2 || fail "the HUD strip should reach the right edge"
! is_teal "$shots/level.png" 470 2 || fail "nothing teal left of the HUD strip"
read -r dark fishy < <(sprites "$shots/level.png")
((dark >= 200)) || fail "penguin expected in a level ($dark dark pixels)"
((fishy >= 60)) || fail "fish expected in a level ($fishy orange pixels)"

# A quick 'q': the level ends with the key up again by the time the title
# reads it: the title screen, the game goes on.
tap_until q title_shown "title screen after quitting the level"
cp "$work/tap.png" "$shots/title_after_quit.png"

# A level left to run out: the lost prompt in its teal box over the last frame.
press Return
sleep 33
alive "waiting for the level to run out"
screenshot "$shots/lost.png"
hud_shown "$shots/lost.png" || fail "the level's last frame expected under the prompt"
box=$(teal_count "$shots/lost.png" 150 232 340 17)
above=$(teal_count "$shots/lost.png" 150 200 340 17)
((box >= 2500)) || fail "teal prompt box expected in the middle ($box teal pixels)"
! is_teal "$shots/lost.png" 120 240 || fail "the prompt box is narrower than the screen"
((above <= 200)) || fail "the prompt box should be one line high ($above teal pixels above it)"

# 'n': back to the title.
press n
sleep 0.5
screenshot "$shots/title_after_n.png"
title_shown "$shots/title_after_n.png" || fail "title screen expected after 'n'"

# 'h': the high-score panel, x 160 to 479, twelve lines high about the middle.
press h
sleep 0.8
alive "on the high-score screen"
screenshot "$shots/scores.png"
for y in 120 240 360; do
  is_teal "$shots/scores.png" 160 $y || fail "panel expected at (160,$y)"
  is_teal "$shots/scores.png" 479 $y || fail "panel expected at (479,$y)"
  ! is_teal "$shots/scores.png" 159 $y || fail "no panel expected at (159,$y)"
  ! is_teal "$shots/scores.png" 480 $y || fail "no panel expected at (480,$y)"
done
read -r top bottom < <(teal_run "$shots/scores.png" 165)
height=$((bottom - top + 1))
((height % 12 == 0 && top == 240 - height / 2)) || fail "panel rows $top..$bottom: not 12 lines about the middle"
((height >= 12 * 20 && height <= 12 * 32)) || fail "panel $height rows high"

# A quick RETURN: the title; it redraws only its own panel, so the high-score
# panel's edges stay on screen round it. Now and then the title still finds
# the key down and starts a level: leave it and open the table again.
title_or_level() { title_shown "$1" || hud_shown "$1"; }
for attempt in 1 2 3 4 5; do
  tap_until Return title_or_level "title screen after the high scores"
  title_shown "$work/tap.png" && break
  ((attempt < 5)) || fail "every RETURN that left the high scores started a level too"
  tap_until q title_shown "title screen after quitting a level"
  press h
  sleep 0.8
done
cp "$work/tap.png" "$shots/title_after_scores.png"
is_teal "$shots/title_after_scores.png" 165 $((top + 2)) || fail "the score panel's edge should stay on the title"

# 'q' held: the end, status 0.
press q
wait_game 5
[ "$game_status" = 0 ] || fail "status 0 expected after 'q' on the title, got $game_status"

# Second run: 'q' held in a level is still down when the prompt's keys are read
# and when the title reads them: no prompt, and the game ends with status 0.
open_game "$work/game2.log"
sleep 1.5
press Return
sleep 1
alive "in the second run's level"
press q 0.4
wait_game 5
[ "$game_status" = 0 ] || fail "status 0 expected after 'q' held in a level, got $game_status"
echo "play window: ok"
