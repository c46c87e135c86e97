#!/usr/bin/env bash
# A minute of random keys on every screen (never 'q' or ESC), then 'q' until
# the game ends: no crash, exit status 0.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
trap 'stop_display' EXIT

start_display
start_game
sleep 1
keys=(Up Down Left Right space space y n Return h)
RANDOM=4242
end=$((SECONDS + 60))
while ((SECONDS < end)); do
  key=${keys[RANDOM % ${#keys[@]}]}
  press "$key" "0.$((RANDOM % 4))$((RANDOM % 10))"
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended during the random keys"
done
for _ in $(seq 10); do
  kill -0 "$game_pid" 2>/dev/null || break
  press q 1
done
wait_game 10
[ "$game_status" = 0 ] || fail "the game should end with status 0, got $game_status"
echo "random keys: ok"
