#!/usr/bin/env bash
# Start-up and memory figures of the game in a real window under Xvfb, in each
# setup of bench/setups.bash: on sdl12-compat by the game's default path and by
# the old OpenGL path, and on classic SDL 1.2.15:
#
# - exec to the end of the first title flip: the shell notes the wall clock
#   just before it execs the game, bench/first_flip_probe.cpp (preloaded) when
#   the first SDL_Flip returns; the median and range of `runs` starts of each
#   setup, alternating;
# - the peak resident set size (VmHWM) over the title, 10 s of level play and
#   the quit, from the same starts;
# - with --minutes M: one run of M minutes of play per setup, its resident set
#   size sampled every 30 s, to see that it stays flat.
#
#   bench/startup.sh [runs] [--minutes M]     (9 runs by default)
#
# Audio goes to SDL's dummy driver, as in the window tests. Nothing here is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=9 minutes=0
while (($#)); do
  case $1 in
    --minutes) minutes=$2; shift 2 ;;
    *) runs=$1; shift ;;
  esac
done
build=${BUILD_DIR:-build}

cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target brinehop first_flip_probe -j2 >/dev/null
probe=$PWD/$build/bench/libfirst_flip_probe.so
run_dir=$PWD/$build/run exe=$PWD/$build/run/brinehop

. tests/scripts/lib/window.bash
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
start_display
. bench/setups.bash
choose_setups "$PWD/$build"
use_setup compat

# Starts the game with the probe, noting the wall clock just before the exec.
start_probed() {  # setup
  rm -f "$work/probe" "$work/exec_time"
  (cd "$run_dir" && use_setup "$1" && export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    LD_PRELOAD="$probe" BRINEHOP_PROBE_FILE="$work/probe" $(game_library_env) &&
    echo "$EPOCHREALTIME" >"$work/exec_time" && exec "$exe") >"$work/game.log" 2>&1 &
  game_pid=$!
  # Nothing else asks the X server or the processors for anything until the
  # first flip is over.
  for _ in $(seq 200); do
    [ -s "$work/probe" ] && break
    sleep 0.05
  done
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Brinehop$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window: $(cat "$work/game.log")" >&2; exit 1; }
  (use_setup "$1" && check_sdl_library "$game_pid")
}

play() {  # seconds of swimming, turning, dashing and 'y' at prompts
  local until=$((SECONDS + $1))
  while ((SECONDS < until)); do
    xdotool keydown Up; sleep 0.8
    xdotool keydown Left; sleep 0.3; xdotool keyup Left
    xdotool keydown space; sleep 0.15; xdotool keyup space
    xdotool keydown Right; sleep 0.4; xdotool keyup Right
    xdotool keyup Up
    xdotool keydown y; sleep 0.15; xdotool keyup y
  done
}

# Title, RETURN, 10 s of play, 'q' tapped until the game ends. Prints, in ms
# after the exec: the end of the first flip, the processor time used by then,
# and the wall time at which the libraries were loaded, SDL_Init returned and
# the video mode was set; then the peak RSS in kB.
one_run() {  # setup
  start_probed "$1"
  sleep 1
  press Return 0.2
  play 10
  # A key held into the next screen does nothing there until let go: 'q' is
  # tapped, for the level, its quit prompt and the title in turn.
  game_status=timeout
  for _ in $(seq 10); do
    press q 0.2
    wait_game 1
    [ "$game_status" = timeout ] || break
  done
  [ "$game_status" = 0 ] || { echo "the game ended with $game_status" >&2; exit 1; }
  awk -v exec_time="$(cat "$work/exec_time")" '
    { wall[$1] = ($2 - exec_time) * 1000; cpu[$1] = $3 * 1000 }
    $1 == "peak_rss_kb" { rss = $2 }
    END { printf "%.1f %.1f %.1f %.1f %.1f %d\n", wall["first_flip"], cpu["first_flip"],
            wall["loaded"], wall["sdl_init"], wall["video_mode"], rss }' "$work/probe"
}

stats() {  # numbers on stdin: "median min max"
  sort -n | awk '{ v[NR] = $1 } END { printf "%s %s %s\n", v[int((NR + 1) / 2)], v[1], v[NR] }'
}

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for setup in "${setups[@]}"; do : >"$work/$setup"; done
for run in $(seq "$runs"); do
  for setup in "${setups[@]}"; do
    one_run "$setup" >>"$work/$setup"
  done
done
for setup in "${setups[@]}"; do
  column() { cut -d' ' -f"$1" "$work/$setup" | stats; }
  read -r flip_median flip_min flip_max < <(column 1)
  read -r cpu_median cpu_min cpu_max < <(column 2)
  read -r rss_median rss_min rss_max < <(column 6)
  echo "$(setup_label "$setup"), $runs runs:"
  echo "  exec to end of first flip: median $flip_median ms (range $flip_min - $flip_max)"
  echo "  processor time by then:    median $cpu_median ms (range $cpu_min - $cpu_max)"
  echo "  on the way (medians, ms after exec): libraries loaded $(column 3 | cut -d' ' -f1)," \
    "SDL_Init returned $(column 4 | cut -d' ' -f1), video mode set $(column 5 | cut -d' ' -f1)"
  echo "  peak RSS, title + 10 s of play + quit: median $((rss_median / 1024)) MB ($rss_median kB; range $rss_min - $rss_max kB)"
  echo "  every run (flip ms, cpu ms, loaded, SDL_Init, video mode, RSS kB):"
  sed 's/^/    /' "$work/$setup"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

if ((minutes > 0)); then
  for setup in "${setups[@]}"; do
    start_probed "$setup"
    sleep 1
    press Return 0.2
    samples=()
    end=$((SECONDS + minutes * 60))
    while ((SECONDS < end)); do
      play 30
      samples+=("$(awk '/^VmRSS:/ { print $2 }' "/proc/$game_pid/status")")
    done
    kill "$game_pid"; wait "$game_pid" 2>/dev/null || true; game_pid=
    echo "$(setup_label "$setup"), RSS every 30 s over $minutes minutes of play (kB): ${samples[*]}"
  done
fi
