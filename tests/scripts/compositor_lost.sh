#!/usr/bin/env bash
# The compositor dies under a running level: the game is on the Xwayland
# display of a headless weston, and weston is killed (SIGKILL and SIGTERM in
# turn) at a random moment of the level. Xlib may first report an error about
# the window that went with it (BadDrawable from MIT-SHM) rather than the lost
# connection. Every time the game must end with status 1 and its one line on
# standard error, and leave no process behind: within 10 s (well under 2 s on
# a quiet machine; each run prints how long it took).
#   COMPOSITOR_KILLS: how many times (20); COMPOSITOR_SEED: the random moments'
#   seed, printed for a failing run to be tried again.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
. "$(dirname "$0")/lib/weston.bash"
begin_weston_script

runs=${COMPOSITOR_KILLS:-20}
seed=${COMPOSITOR_SEED:-$((RANDOM))}
RANDOM=$seed
echo "compositor kills: $runs, seed $seed"
ended=0 hung=0 other=0 outcomes=

for run in $(seq "$runs"); do
  signal=$([ $((run % 2)) = 1 ] && echo KILL || echo TERM)
  start_weston_xwayland || fail "run $run: weston did not start"
  game_log="$work/out" game_err="$work/err" start_game || fail "run $run: no game window"
  wait_passes 8
  press_in_window Return
  # In the level: the HUD strip along the top right.
  level=
  for _ in $(seq 150); do
    timeout 10 import -window "$window" "$work/level.png" 2>/dev/null &&
      is_teal "$work/level.png" 600 2 && { level=yes; break; }
    sleep 0.2
  done
  [ -n "$level" ] || fail "run $run: the level did not begin"
  moment=$((100 + RANDOM % 1500))  # ms into the level
  sleep "$(printf '%d.%03d' $((moment / 1000)) $((moment % 1000)))"
  killed_at=$(date +%s%N)
  kill_weston "$signal"
  wait_game 10
  took_ms=$((($(date +%s%N) - killed_at) / 1000000))
  if [ "$game_status" = timeout ]; then
    hung=$((hung + 1))
    outcome="still running 10 s later ($(ps -o pcpu= -p "$game_pid" | tr -d ' ')% of a core)"
    kill -KILL "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  elif [ "$game_status" = 1 ] && [ "$(cat "$work/err")" = "Brinehop: the connection to the X display was lost." ] &&
    [ ! -s "$work/out" ]; then
    ended=$((ended + 1))
    outcome="status 1 and the line, $took_ms ms after the kill"
  else
    other=$((other + 1))
    outcome="status $game_status, said: $(head -c 300 "$work/err" "$work/out" | tr '\n' ' ')"
  fi
  game_pid=
  echo "run $run, SIG$signal: $outcome"
  stop_weston
done

echo "compositor killed $runs times: $ended ended with status 1 and the line, $hung hung, $other otherwise"
[ "$ended" = "$runs" ] || fail "the game must end with status 1 and its line every time"
echo "compositor lost: ok"
