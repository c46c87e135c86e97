#!/usr/bin/env bash
# How long a key press takes to reach the game and the screen, in a real window
# under Xvfb, in each setup of bench/setups.bash (sdl12-compat by the default
# path and classic SDL 1.2.15; the old OpenGL path too with --opengl):
#
# - press to reading: from the moment bench/key_presses.cpp sends the press to
#   the X server (XTEST) to the return of the game's first SDL_GetKeyState that
#   shows the key down;
# - press to flip: from the same moment to the return of the first SDL_Flip
#   after that reading, the first frame that can show the press;
# - flip to flip: the time between the returns of one SDL_Flip and the next,
#   over the stretches of level play in which the keys are pressed.
#
# bench/input_latency_probe.cpp, preloaded into the game, notes the readings
# and flips on the same monotonic clock as the presses. Each start of the game
# plays `levels` levels: RETURN on the title (`y` at the prompt for the next
# ones), then for 26 s a press every 230-520 ms (held 80-120 ms, let go for
# 150-400 ms), so that the presses fall at every moment of the 40 ms pass; the
# level's 30 s run out and the next begins. The key is LEFT by default, which
# only turns the penguin (it does not swim off and eat the fish, which would
# end the level early); --key space dashes instead.
#
#   bench/input_latency.sh [--levels N] [--key left|space] [--opengl] [--compare REF]...
#
# --levels N     levels per start of the game (2 by default: over 100 presses)
# --compare REF  also measures the game built from git REF (a branch or commit
#                of this repository, exported with git archive and built in
#                BUILD/input-latency/), taking turns with this tree's game
#
# It prints medians, 95th (99th for flip to flip) percentiles by nearest rank,
# and maxima, in ms. Audio goes to SDL's dummy driver, as in the window tests.
# Nothing here is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
levels=2 key=left opengl=0 refs=()
while (($#)); do
  case $1 in
    --levels) levels=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
    --opengl) opengl=1; shift ;;
    --compare) refs+=("$2"); shift 2 ;;
    *) echo "usage: $0 [--levels N] [--key left|space] [--opengl] [--compare REF]..." >&2; exit 2 ;;
  esac
done
case $key in
  left) x_key=Left sdl_key=276 ;;
  space) x_key=space sdl_key=32 ;;
  *) echo "--key: left or space" >&2; exit 2 ;;
esac
build=${BUILD_DIR:-build}
press_seconds=26

cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target brinehop input_latency_probe key_presses -j2 >/dev/null
probe=$PWD/$build/bench/libinput_latency_probe.so
sender=$PWD/$build/bench/key_presses

# The games to measure: "label executable" a line, this tree's first.
games=$(mktemp)
echo "this-tree $PWD/$build/run/brinehop" >"$games"
for ref in "${refs[@]}"; do
  commit=$(git rev-parse --verify "$ref^{commit}")
  folder=$PWD/$build/input-latency/$(echo "$ref" | tr -c 'A-Za-z0-9._\n-' '_')
  if [ "$(cat "$folder/commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$folder/source"
    mkdir -p "$folder/source"
    git archive "$commit" | tar -x -C "$folder/source"
    echo "$commit" >"$folder/commit"
  fi
  echo "building $ref (${commit:0:10}) in $folder/build" >&2
  cmake -S "$folder/source" -B "$folder/build" -DBUILD_TESTING=OFF >/dev/null
  nice cmake --build "$folder/build" --target brinehop -j2 >/dev/null
  echo "$ref $folder/build/run/brinehop" >>"$games"
done

run_dir=$PWD/$build/run exe=$PWD/$build/run/brinehop
. tests/scripts/lib/window.bash
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work" "$games"' EXIT
start_display
. bench/setups.bash
choose_setups "$PWD/$build"
measured=()
for setup in "${setups[@]}"; do
  [ "$setup" = compat-opengl ] && ((opengl == 0)) && continue
  measured+=("$setup")
done

# Starts the game $1 with the probe in setup $2.
start_probed() {
  rm -f "$work/probe"
  (cd "$(dirname "$1")" && use_setup "$2" && export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    LD_PRELOAD="$probe" BRINEHOP_PROBE_FILE="$work/probe" BRINEHOP_PROBE_KEY="$sdl_key" \
    $(game_library_env) && exec "$1") >"$work/game.log" 2>&1 &
  game_pid=$!
  wait_for_window || { echo "no window: $(cat "$work/game.log")" >&2; exit 1; }
  (use_setup "$2" && check_sdl_library "$game_pid")
}

# Sleeps until $1 seconds after the wall-clock moment $2 ($EPOCHREALTIME).
sleep_until() {
  local left
  left=$(awk -v a="$1" -v b="$2" -v now="$EPOCHREALTIME" 'BEGIN { d = b + a - now; print (d > 0 ? d : 0) }')
  sleep "$left"
}

# One start of game $1 in setup $2: `levels` levels of presses, then the quit.
# Leaves the presses in $work/presses and the probe's marks in $work/probe.
one_run() {
  start_probed "$1" "$2"
  sleep 1
  : >"$work/presses"
  local level level_start
  for level in $(seq "$levels"); do
    level_start=$EPOCHREALTIME
    if ((level == 1)); then press Return 0.2; else press y 0.2; fi
    sleep_until 0.5 "$level_start"
    "$sender" "$window" "$x_key" "$press_seconds" "$RANDOM$RANDOM" >>"$work/presses"
    # The level's 30 s are over: its prompt asks for `y`.
    sleep_until 31.5 "$level_start"
  done
  # The prompt, then the title: `q` is tapped until the game ends.
  game_status=timeout
  for _ in $(seq 10); do
    press q 0.2
    wait_game 1
    [ "$game_status" = timeout ] || break
  done
  [ "$game_status" = 0 ] || { echo "the game ended with $game_status" >&2; exit 1; }
  game_pid=
  [ -s "$work/probe" ] || { echo "the probe wrote nothing: $(cat "$work/game.log")" >&2; exit 1; }
}

# Pairs the presses of $work/presses with the probe's marks; appends, in ms,
# press-to-reading latencies to $1.reading, press-to-flip to $1.flip and flip
# intervals to $1.interval, and the presses no reading saw to $1.missed.
pair() {
  cat "$work/presses" "$work/probe" | sort -g -k2 | awk -v out="$1" '
    $1 == "begin" { in_level = 1; last_flip = -1 }
    $1 == "end" { in_level = 0 }
    $1 == "press" {
      if (waiting_reading) missed++
      pressed = $2; waiting_reading = 1; waiting_flip = 0
    }
    $1 == "key" && $3 == 1 && waiting_reading {
      printf "%.3f\n", ($2 - pressed) * 1000 >> (out ".reading")
      waiting_reading = 0; waiting_flip = 1
    }
    $1 == "flip" {
      if (waiting_flip) { printf "%.3f\n", ($2 - pressed) * 1000 >> (out ".flip"); waiting_flip = 0 }
      if (in_level && last_flip >= 0) printf "%.3f\n", ($2 - last_flip) * 1000 >> (out ".interval")
      if (in_level) last_flip = $2
    }
    END { if (waiting_reading) missed++; print missed + 0 >> (out ".missed") }'
}

# "count median pP max" of the numbers in file $1, P given as $2 (0.95).
stats() {
  sort -g "$1" | awk -v p="$2" '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print "0 - - -"; exit }
      r = int(p * NR); if (r < p * NR) r++
      m = int(NR / 2); if (m < NR / 2) m++
      printf "%d %.1f %.1f %.1f\n", NR, v[m], v[r], v[NR]
    }'
}

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
while read -r label game; do
  for setup in "${measured[@]}"; do rm -f "$work/$label-$setup".*; done
done <"$games"
# Every setup, the games taking turns in it.
for setup in "${measured[@]}"; do
  while read -r label game; do
    one_run "$game" "$setup" </dev/null
    pair "$work/$label-$setup"
  done <"$games"
done

echo "key: $x_key; $levels levels of ${press_seconds} s of presses per game and setup; ms; p95/p99 by nearest rank"
printf '%-12s %-15s %7s %6s  %-20s  %-20s  %-20s\n' game library presses missed \
  "press to reading" "press to flip" "flip to flip"
printf '%-12s %-15s %7s %6s  %-20s  %-20s  %-20s\n' "" "" "" "" \
  "median / p95 / max" "median / p95 / max" "median / p99 / max"
while read -r label game; do
  for setup in "${measured[@]}"; do
    base=$work/$label-$setup
    touch "$base.reading" "$base.flip" "$base.interval"
    read -r presses r_med r_p95 r_max < <(stats "$base.reading" 0.95)
    read -r _ f_med f_p95 f_max < <(stats "$base.flip" 0.95)
    read -r _ i_med i_p99 i_max < <(stats "$base.interval" 0.99)
    missed=$(awk '{ s += $1 } END { print s + 0 }' "$base.missed")
    printf '%-12s %-15s %7s %6s  %-20s  %-20s  %-20s\n' "$label" "$(setup_label "$setup")" \
      "$((presses + missed))" "$missed" "$r_med / $r_p95 / $r_max" "$f_med / $f_p95 / $f_max" \
      "$i_med / $i_p99 / $i_max"
  done
done <"$games"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
