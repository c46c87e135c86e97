#!/usr/bin/env bash
# When the video mode cannot be set on the software path, the game takes back
# the two variables it set and tries once more on SDL's default path: the
# window opens all the same. Here a preloaded library refuses the software
# path's framebuffer and OpenGL while the variables are set. After the second
# try SIGTERM still ends the game, and 'q' on the title ends it with status 0.
set -euo pipefail
exe=$1 run_dir=$2 build_dir=$3
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

refuser=$build_dir/tests/librefuse_software_path.so
[ -f "$refuser" ] || fail "$refuser missing"
export LD_PRELOAD=$refuser
# A sanitized game has its runtime first in the library list unless preloading.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION

start_display
game_log="$work/first.log" start_game || fail "no window after the second try"
wait_passes 38
grep -q '^refused: XCreateImage' "$work/first.log" ||
  fail "the software path was not tried first: $(cat "$work/first.log")"
grep -q '^refused: .*libGL' "$work/first.log" ||
  fail "OpenGL was not refused on the first try: $(cat "$work/first.log")"
timeout 10 import -window "$window" "$work/title.png" || fail "no screenshot of the title"
# The title after the second try: sky at the top, sea at the bottom.
sky=$run_dir/data/images/sky2.png sea=$run_dir/data/images/sea3.png
read -r sea_w sea_h < <(identify -format '%w %h\n' "$sea")
close_colour "$(pixel "$work/title.png" 5 10)" "$(pixel "$sky" 5 10)" 12 || fail "sky expected at (5,10)"
close_colour "$(pixel "$work/title.png" 5 470)" "$(pixel "$sea" $((5 % sea_w)) $(((470 - 240) % sea_h)))" 12 ||
  fail "sea expected at (5,470)"

kill -TERM "$game_pid"
wait_game 60
[ "$game_status" = 143 ] || fail "SIGTERM should end the game after the second try, got $game_status"

game_log="$work/second.log" start_game || fail "no window in the second run"
wait_passes 38
press q
wait_game 60
[ "$game_status" = 0 ] || fail "'q' should end the game with status 0, got $game_status"

echo "video fallback: ok"
