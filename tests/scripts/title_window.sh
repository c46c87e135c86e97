#!/usr/bin/env bash
# The title screen in a real window: sky above the water line, sea below, the
# teal title panel in the middle; 'q' ends the game with status 0.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

start_display
game_log="$work/game.log" start_game
sleep 1.5
screenshot "$work/title.png"

sky=$run_dir/data/images/sky2.png sea=$run_dir/data/images/sea3.png
read -r sea_w sea_h < <(identify -format '%w %h\n' "$sea")
read -r sky_w sky_h < <(identify -format '%w %h\n' "$sky")
read -r title_w title_h < <(identify -format '%w %h\n' "$run_dir/data/images/title.png")
for x in 5 100 630; do
  close_colour "$(pixel "$work/title.png" "$x" 10)" "$(pixel "$sky" $((x % sky_w)) $((10 % sky_h)))" 12 ||
    fail "sky expected at ($x,10)"
  close_colour "$(pixel "$work/title.png" "$x" 235)" "$(pixel "$sky" $((x % sky_w)) $((235 % sky_h)))" 12 ||
    fail "sky expected at ($x,235)"
  close_colour "$(pixel "$work/title.png" "$x" 470)" "$(pixel "$sea" $((x % sea_w)) $(((470 - 240) % sea_h)))" 12 ||
    fail "sea expected at ($x,470)"
done
close_colour "$(pixel "$work/title.png" 5 245)" "$(pixel "$sea" 5 $((5 % sea_h)))" 12 || fail "sea expected at (5,245)"

# The panel's corner shows the pulsing teal, between (0,128,128) and (31,159,159).
corner=($(pixel "$work/title.png" $((320 - title_w / 2 + 1)) $((240 - title_h / 2 + 1))))
(( ${corner[0]} <= 40 && ${corner[1]} >= 120 && ${corner[1]} <= 167 && ${corner[2]} >= 120 && ${corner[2]} <= 167 )) ||
  fail "teal title panel expected, got ${corner[*]}"

press q
wait_game 5
[ "$game_status" = 0 ] || fail "the game should end with status 0 after 'q', got $game_status"
echo "title window: ok"
