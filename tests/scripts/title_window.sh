#!/usr/bin/env bash
# The title screen in a real window: sky above the water line, sea below, the
# teal title panel in the middle, the line of keys under it in white letters
# edged in dark, straight on the sea and still; 'q' ends the game with status 0.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

# The title is looked at for some while: on a loaded machine longer than the
# 20 s it waits before its demo (demo_window checks that). The game runs where
# it has no demo to play.
run_dir=$(run_dir_without_demo "$work/run")
start_display
game_log="$work/game.log" start_game
wait_passes 38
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

# The line of keys: a band under the panel, as wide as the window, where white
# letters stand on the sea, each white pixel with a dark one within 2 pixels.
band_top=$((240 + title_h / 2 + 4))
band() {  # picture: "white edged dark" pixel counts of the band
  edged_white_pixels "$1" "640x40+0+$band_top"
}
read -r white edged < <(band "$work/title.png")
echo "under the panel: $white white pixels, $edged of them edged in dark"
(( white >= 300 )) || fail "no line of keys under the title panel ($white white pixels)"
(( edged == white )) || fail "$((white - edged)) white pixels of the line without a dark edge"
wait_passes 8
screenshot "$work/title-later.png"
for shot in title title-later; do
  convert "$work/$shot.png" -crop "640x40+0+$band_top" +repage "$work/$shot-band.png"
done
changed=$(compare -metric AE "$work/title-band.png" "$work/title-later-band.png" null: 2>&1) || true
[ "$changed" = 0 ] || fail "the line of keys changed within 0.3 s: $changed pixels"

press q
wait_game 60
[ "$game_status" = 0 ] || fail "the game should end with status 0 after 'q', got $game_status"
echo "title window: ok"
