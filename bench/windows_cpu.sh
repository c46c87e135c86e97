#!/usr/bin/env bash
# The Windows build's CPU under wine beside the Linux build's, in the same
# Xvfb: each game, without the title's demo, plays a level for `seconds` (UP held, LEFT, SPACE, RIGHT, and
# 'y' at a prompt) on SDL's dummy audio driver, the Windows one on SDL's
# software renderer as the tests run it. Shares are user + system time over
# wall time: the game's process (all its threads) and, beside it, the X
# server's and, for wine, its wineserver's. Also prints the zip's size. The
# last picture of each game is kept as build/release/windows-cpu-NAME-ROUND.png,
# to see that a level was measured. Nothing here is a test.
#
#   bench/windows_cpu.sh [seconds] [rounds]     (20 s, 2 rounds by default)
#
# Needs tools/release.sh windows to have made the zip and its Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
rounds=${2:-2}
zip=$(ls build/release/brinehop-*-windows-x86_64.zip)
linux=${BRINEHOP_LINUX_BUILD:-build/release/linux}
cmake --build "$linux" --target brinehop -j2 >/dev/null
linux_run=$PWD/$linux/run

. tests/scripts/lib/window.bash
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
trap 'stop_display; "$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
game=$(echo "$work"/brinehop-*-windows-x86_64)
# Neither game has the title's demo, which would play instead of a level if
# RETURN came late.
rm "$game/data/demo.rep"
run_dir=$linux_run
linux_run=$(run_dir_without_demo "$work/linux-run")
"$wine" wineboot -i >/dev/null 2>&1 || true
start_display

. bench/level_cpu.bash

# measure NAME COMMAND...: starts the game, a level, and measures.
measure() {
  local name=$1 server_pid game_ticks x_ticks s_ticks start
  shift
  start_level "$name" "$work/start.png" "$@" || return 1
  server_pid=$(pgrep -n -f wineserver || echo "")
  game_ticks=$(ticks "$game_pid") x_ticks=$(ticks "$xvfb_pid") s_ticks=$([ -n "$server_pid" ] && ticks "$server_pid" || echo 0)
  start=$(date +%s.%N)
  play "$seconds"
  local wall
  wall=$(echo "$(date +%s.%N) - $start" | bc)
  game_ticks=$(($(ticks "$game_pid") - game_ticks))
  x_ticks=$(($(ticks "$xvfb_pid") - x_ticks))
  s_ticks=$([ -n "$server_pid" ] && echo $(($(ticks "$server_pid") - s_ticks)) || echo 0)
  printf '%-22s game %s %%   X server %s %%' "$name" "$(share "$game_ticks" "$wall")" "$(share "$x_ticks" "$wall")"
  [[ $name == windows* ]] && printf '   wineserver %s %%' "$(share "$s_ticks" "$wall")"
  echo
  # What was measured, to look at: a level's picture, not the title's.
  import -window "$window" "build/release/windows-cpu-${name%% *}-$round.png" 2>/dev/null || true
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
}

echo "zip: $(stat -c %s "$zip") bytes ($zip)"
echo "CPU over $seconds s of play, one core = 100 %:"
for round in $(seq "$rounds"); do
  measure "linux (round $round)" env -C "$linux_run" SDL_AUDIODRIVER=dummy "$run_dir/brinehop"
  measure "windows (round $round)" env -C "$work" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    "$wine" "$game/brinehop.exe"
done
