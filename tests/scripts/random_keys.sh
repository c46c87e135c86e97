#!/usr/bin/env bash
# A minute of random keys in a real window under Xvfb: arrows, SPACE, 'y', 'n',
# RETURN and 'h', alone or together, held for a moment each (never 'q' or ESC),
# through whatever screens they lead to. Then 'q' until the game ends. The game
# must survive it all, print nothing, and end with status 0.
#   RANDOM_KEYS_SEED=n picks another sequence; RANDOM_KEYS_SECONDS the length.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

seconds=${RANDOM_KEYS_SECONDS:-60}
RANDOM=${RANDOM_KEYS_SEED:-4242}
keys=(Up Down Left Right space y n Return h)

start_display
game_log="$work/game.log" start_game
wait_passes 38

presses=0
until=$((SECONDS + seconds))
xdotool windowfocus --sync "$window" 2>/dev/null || true
while ((SECONDS < until)); do
  # One to three keys at once, held 20 to 400 ms, then a pause of up to 200 ms.
  chord=()
  for _ in $(seq $((1 + RANDOM % 3))); do chord+=("${keys[RANDOM % ${#keys[@]}]}"); done
  for key in "${chord[@]}"; do xdotool keydown "$key"; done
  sleep "0.$(printf '%03d' $((20 + RANDOM % 381)))"
  for key in "${chord[@]}"; do xdotool keyup "$key"; done
  sleep "0.$(printf '%03d' $((RANDOM % 201)))"
  presses=$((presses + 1))
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended during the random keys after $presses chords"
done

# 'q' pressed again and again until the game ends: from a level to its prompt,
# from a prompt or the high-score screen to the title, which it ends.
for _ in $(seq 20); do
  kill -0 "$game_pid" 2>/dev/null || break
  press q 0.4
  kill -0 "$game_pid" 2>/dev/null || break
  wait_passes 8
done
wait_game 60
[ "$game_status" = 0 ] || fail "status 0 expected after 'q', got $game_status after $presses chords"
[ ! -s "$work/game.log" ] || fail "the game printed: $(head -c 300 "$work/game.log")"
echo "random keys: $presses chords in $seconds s, then 'q': ok"
