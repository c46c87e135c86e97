#!/usr/bin/env bash
# The game's share of one CPU core over a stretch of scripted play in a real
# window under Xvfb, once as built (every loop pass held to 40 ms) and once
# built with -DBRINEHOP_PACING=OFF in its own build folder, and their ratio.
#
#   bench/cpu_share.sh [seconds]     (20 by default)
#
# A player made of xdotool key presses swims, turns and dashes through the
# level and answers 'y' to every prompt, so the time is spent in level play.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
source_dir=$PWD

build() {  # build-dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S "$source_dir" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" --target brinehop -j2 >/dev/null
}
build build -DBRINEHOP_PACING=ON -DBRINEHOP_SANITIZE=OFF
build build-nopacing -DBRINEHOP_PACING=OFF -DBRINEHOP_SANITIZE=OFF

. tests/scripts/lib/window.bash
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
start_display

cpu_ticks() {  # user + system time of a process, in clock ticks
  awk '{ print $14 + $15 }' "/proc/$1/stat"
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

measure() {  # build-dir; prints the share of one core in per cent
  exe=$PWD/$1/run/brinehop run_dir=$PWD/$1/run game_log=$work/$1.log
  start_game || { cat "$game_log" >&2; exit 1; }
  sleep 1
  press Return 0.2
  sleep 0.5
  local ticks0 ticks1 t0 t1
  ticks0=$(cpu_ticks "$game_pid")
  t0=$(date +%s.%N)
  play "$seconds"
  ticks1=$(cpu_ticks "$game_pid")
  t1=$(date +%s.%N)
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=
  awk -v d="$((ticks1 - ticks0))" -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.1f\n", 100 * d / hz / (t1 - t0) }'
}

paced=$(measure build) || exit 1
unpaced=$(measure build-nopacing) || exit 1
echo "CPU model:   $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores"
echo "play time:   ${seconds} s of scripted level play in each build"
echo "pacing on:   ${paced} % of one core"
echo "pacing off:  ${unpaced} % of one core"
awk -v a="$unpaced" -v b="$paced" 'BEGIN { printf "off / on:    %.1f\n", a / b }'
