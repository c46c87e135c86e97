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

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)

play() {
  local until=$((SECONDS + $1))
  while ((SECONDS < until)); do
    xdotool mousemove --window "$window" 320 240 keydown Up
    sleep 0.8
    xdotool keydown Left
    sleep 0.3
    xdotool keyup Left keydown space
    sleep 0.15
    xdotool keyup space keydown Right
    sleep 0.4
    xdotool keyup Right keyup Up key y
  done
}

# measure NAME COMMAND...: starts the game, a level, and measures.
measure() {
  local name=$1 server_pid game_ticks x_ticks s_ticks start
  shift
  "$@" >/dev/null 2>&1 &
  game_pid=$!
  window=
  for _ in $(seq 900); do
    window=$(xdotool search --onlyvisible --name '^Brinehop$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "$name: no window"; return 1; }
  # RETURN until a level shows (the HUD's teal strip): a key sent while wine
  # is still starting the game can be lost.
  local tries=0
  until xdotool mousemove --window "$window" 320 240 && press Return && sleep 2 &&
    import -window "$window" "$work/start.png" 2>/dev/null && is_teal "$work/start.png" 638 2; do
    tries=$((tries + 1))
    ((tries < 15)) || { echo "$name: no level after RETURN"; return 1; }
  done
  sleep 1
  server_pid=$(pgrep -n -f wineserver || echo "")
  game_ticks=$(ticks "$game_pid") x_ticks=$(ticks "$xvfb_pid") s_ticks=$([ -n "$server_pid" ] && ticks "$server_pid" || echo 0)
  start=$(date +%s.%N)
  play "$seconds"
  local wall
  wall=$(echo "$(date +%s.%N) - $start" | bc)
  game_ticks=$(($(ticks "$game_pid") - game_ticks))
  x_ticks=$(($(ticks "$xvfb_pid") - x_ticks))
  s_ticks=$([ -n "$server_pid" ] && echo $(($(ticks "$server_pid") - s_ticks)) || echo 0)
  printf '%-22s game %5.1f %%   X server %5.1f %%' "$name" \
    "$(echo "100 * $game_ticks / $hz / $wall" | bc -l)" "$(echo "100 * $x_ticks / $hz / $wall" | bc -l)"
  [[ $name == windows* ]] && printf '   wineserver %5.1f %%' "$(echo "100 * $s_ticks / $hz / $wall" | bc -l)"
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
