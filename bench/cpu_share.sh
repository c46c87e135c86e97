#!/usr/bin/env bash
# The game's share of one CPU core while playing in a real window under Xvfb,
# beside the share of the least SDL program in the same window
# (bench/minimal_window.cpp: same video mode and flags, a fill and a flip every
# 40 ms), in each setup of bench/setups.bash: on sdl12-compat by the game's
# default path and by the old OpenGL path, and on classic SDL 1.2.15.
#
#   bench/cpu_share.sh [seconds] [rounds]     (20 s, 3 rounds by default)
#
# Last, when openbox is installed, the same for both started full screen
# (--fullscreen) on a 1920 x 1080 screen under that window manager, on the
# default path (see the block at the end).
#
# Each round measures, one after the other in the same Xvfb, the game and the
# minimal program in every setup, each for `seconds` of xdotool key presses (UP
# held, LEFT, SPACE, RIGHT, and 'y' at every prompt, so that the game stays in
# level play). Shares are user +
# system time of the process, all its threads, over wall time; the X server's
# share over the same stretch is printed beside. Nothing here is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
rounds=${2:-3}
build=${BUILD_DIR:-build}

cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target brinehop minimal_window -j2 >/dev/null

. tests/scripts/lib/window.bash
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
start_display
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION

cpu_ticks() {  # user + system time of a process and all its threads, in clock ticks
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

audio_ticks() {  # the same for the process's SDL audio thread (0 when it has none)
  local task total=0
  for task in /proc/"$1"/task/*; do
    [[ $(cat "$task/comm" 2>/dev/null) == SDLAudio* ]] && total=$((total + $(awk '{ print $14 + $15 }' "$task/stat")))
  done
  echo "$total"
}

# Swims with UP held, turns left and right, dashes, and says 'y' to a prompt.
play() {
  local until=$((SECONDS + $1))
  while ((SECONDS < until)); do
    xdotool keydown Up
    sleep 0.8
    xdotool keydown Left
    sleep 0.3
    xdotool keyup Left
    xdotool keydown space
    sleep 0.15
    xdotool keyup space
    xdotool keydown Right
    sleep 0.4
    xdotool keyup Right
    xdotool keyup Up
    xdotool keydown y
    sleep 0.15
    xdotool keyup y
  done
}

. bench/setups.bash
choose_setups "$PWD/$build"

# program (game|minimal), setup: prints "program% server% audio%"
measure() {
  local program=$1
  run_dir=$PWD/$build/run game_log=$work/$program-$2.log
  if [ "$program" = game ]; then exe=$run_dir/brinehop; else exe=$PWD/$build/bench/minimal_window; fi
  use_setup "$2"
  start_game || { cat "$game_log" >&2; exit 1; }
  sleep 1
  [ "$program" = game ] && press Return 0.2
  sleep 0.5
  local ticks0 ticks1 server0 server1 audio0 audio1 t0 t1
  ticks0=$(cpu_ticks "$game_pid") server0=$(cpu_ticks "$xvfb_pid") audio0=$(audio_ticks "$game_pid")
  t0=$EPOCHREALTIME
  play "$seconds"
  ticks1=$(cpu_ticks "$game_pid") server1=$(cpu_ticks "$xvfb_pid") audio1=$(audio_ticks "$game_pid")
  t1=$EPOCHREALTIME
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=
  use_setup compat
  awk -v d="$((ticks1 - ticks0))" -v s="$((server1 - server0))" -v a="$((audio1 - audio0))" \
    -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" 'BEGIN {
      w = hz * (t1 - t0) / 100; printf "%.2f %.2f %.2f\n", d / w, s / w, a / w }'
}

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "each figure: ${seconds} s of scripted play, % of one core; in brackets the X server's share"
echo "over the same stretch; 'audio' is the part of the game's share on SDL's audio thread (the mixer)"
printf '%-6s %-17s %-13s %-6s %-13s %-6s\n' round setup game audio minimal ratio
for round in $(seq "$rounds"); do
  for setup in "${setups[@]}"; do
    line=$(measure game "$setup") && read -r game game_server audio <<<"$line"
    line=$(measure minimal "$setup") && read -r minimal minimal_server _ <<<"$line"
    # Classic SDL 1.2 leaves its audio thread unnamed: its share is not told apart.
    [ "$setup" = classic ] && audio=-
    awk -v r="$round" -v s="$(setup_label "$setup")" -v g="$game" -v m="$minimal" -v a="$audio" \
      -v gx="$game_server" -v mx="$minimal_server" 'BEGIN {
        printf "%-6s %-17s %-13s %-6s %-13s %-6.2f\n", r, s,
          sprintf("%.2f (%.2f)", g, gx), a, sprintf("%.2f (%.2f)", m, mx), g / m }'
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Full screen: the game and the minimal program, each started with
# --fullscreen in a new 1920 x 1080 Xvfb under openbox, on the default path:
# sdl12-compat scales the 640 x 480 picture to 1440 x 1080 with black bars.
# Prints "program% server%" for one program (game|minimal).
full_screen_share() {
  local program=$1 ticks0 ticks1 server0 server1 t0 t1
  run_dir=$PWD/$build/run game_log=$work/$program-full.log
  if [ "$program" = game ]; then exe=$run_dir/brinehop; else exe=$PWD/$build/bench/minimal_window; fi
  start_game --fullscreen || { cat "$game_log" >&2; exit 1; }
  sleep 1.5
  xwininfo -id "$window" | grep -q 'Width: 1920' || echo "$program: not full screen" >&2
  [ "$program" = game ] && press Return 0.2
  sleep 0.5
  ticks0=$(cpu_ticks "$game_pid") server0=$(cpu_ticks "$xvfb_pid")
  t0=$EPOCHREALTIME
  play "$seconds"
  ticks1=$(cpu_ticks "$game_pid") server1=$(cpu_ticks "$xvfb_pid")
  t1=$EPOCHREALTIME
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=
  awk -v d="$((ticks1 - ticks0))" -v s="$((server1 - server0))" -v hz="$(getconf CLK_TCK)" \
    -v t0="$t0" -v t1="$t1" 'BEGIN { w = hz * (t1 - t0) / 100; printf "%.2f %.2f\n", d / w, s / w }'
}

if command -v openbox >/dev/null; then
  use_setup compat
  stop_display
  xvfb_screen=1920x1080x24 start_display
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  trap 'stop_display; kill "$wm_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  echo "full screen, 1920 x 1080 under openbox, default path; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  printf '%-6s %-13s %-13s %-6s\n' round game minimal ratio
  for round in $(seq "$rounds"); do
    line=$(full_screen_share game) && read -r gf xf1 <<<"$line"
    line=$(full_screen_share minimal) && read -r mf xf2 <<<"$line"
    awk -v r="$round" -v gf="$gf" -v mf="$mf" -v xf1="$xf1" -v xf2="$xf2" 'BEGIN {
      printf "%-6s %-13s %-13s %-6.2f\n", r, sprintf("%.2f (%.2f)", gf, xf1),
        sprintf("%.2f (%.2f)", mf, xf2), gf / mf }'
  done
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
else
  echo "full screen skipped: openbox is not installed"
fi
