#!/usr/bin/env bash
# Takes the README's picture: the built game in a 640 x 480 Xvfb, a few
# seconds into the first level, the penguin swimming among the fish, saved as
# a PNG (docs/screenshot.png unless another file is named).
#   tools/screenshot.sh [FILE.png]
# It builds the game first when needed (./play.sh installs what building
# takes) and drives it as the window scripts do (tests/scripts/lib/window.bash:
# Xvfb, xdotool and ImageMagick's import, which ./run-tests.sh installs).
# The fish lie where the level's seed puts them, so each picture differs a
# little.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target brinehop -j"$(nproc)" >/dev/null
exe=$PWD/build/run/brinehop run_dir=$PWD/build/run
. tests/scripts/lib/window.bash
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

xvfb_screen=640x480x24 start_display
game_log="$work/game.log" start_game
sleep 1.5
press Return 0.2
# The penguin dives, swims down and turns among the ice blocks; of a few
# pictures on the way the one with the most fish in it is kept (a fish seen
# from its back, or eaten already, shows little orange).
orange() {
  convert "$1" -crop 640x448+0+32 -depth 8 -format %c histogram:info:- | awk '
    { gsub(/[(),:]/, " "); if ($2 > 200 && $3 > 90 && $3 < 200 && $4 < 100) n += $1 }
    END { print n + 0 }'
}
sleep 0.5
xdotool keydown Up
sleep 1
press Left 0.4
for i in 1 2 3 4 5 6; do
  shot "$work/shot-$i.png"
  sleep 0.3
done
xdotool keyup Up
# ESC quits the level, ESC again leaves its prompt for the title, 'q' ends.
for key in Escape Escape q; do
  press "$key"
  sleep 0.5
done
wait_game 5
[ "$game_status" != timeout ] || fail "the game did not end"
best=-1
for i in 1 2 3 4 5 6; do
  fish=$(orange "$work/shot-$i.png")
  if ((fish > best)); then best=$fish; cp "$work/shot-$i.png" "$work/shot.png"; fi
done
# The game's window is the whole screen: its pixels as they are, no metadata
# that changes from one run to the next.
convert "$work/shot.png" -strip "png:$out"
echo "screenshot: $out ($(identify -format '%w x %h' "$out"))"
