#!/usr/bin/env bash
# How much faster `brinehop --verify` plays a whole recorded game back than it
# was played, and what recording adds to a pass.
#
# - The game: ten levels played by the demo's scripted player (make_demo
#   --levels 10, under a clock of its own, so it takes a moment to make), or
#   the recording given. Its span of play is its last clock value less its
#   first (replay_bench span).
# - `brinehop --verify` of it, run `runs` times from the run-time folder (the
#   whole process: start-up, the playback, the exit); the median and range
#   of the wall-clock times, and span / median.
# - replay_bench cost: read_keys() with and without a recording (bench/replay_bench.cpp).
#
#   bench/replay_speed.sh [runs] [FILE]     (9 runs by default)
#
# Nothing here is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
given=${2:-}
build=${BUILD_DIR:-build}

cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target brinehop replay_bench make_demo -j2 >/dev/null
run_dir=$PWD/$build/run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

game=${given:+$(realpath "$given")}
if [ -z "$game" ]; then
  game=$work/ten_levels.rep
  (cd "$run_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$PWD/../make_demo" "$game" --levels 10 >/dev/null)
fi
read -r span size < <("$build/bench/replay_bench" span "$game")
said=$(cd "$run_dir" && ./brinehop --verify "$game")
echo "recording: $said"
echo "span of play: $span s, $size bytes"

times=()
for _ in $(seq "$runs"); do
  start=$(date +%s.%N)
  (cd "$run_dir" && ./brinehop --verify "$game" >/dev/null)
  times+=("$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }')")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
printf 'verify, %d runs: median %.3f s (%.3f - %.3f)\n' "$runs" "$median" \
  "$(head -n 1 <<<"$sorted")" "$(tail -n 1 <<<"$sorted")"
awk -v s="$span" -v m="$median" 'BEGIN { printf "played back %.0f times as fast as it was played\n", s / m }'
echo
"$build/bench/replay_bench" cost
