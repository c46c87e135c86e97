# A level's share of the processor, for the benchmarks that set one build of
# the game beside another in the same Xvfb (windows_cpu.sh, arm64_cpu.sh).
# Sourced after tests/scripts/lib/window.bash, with start_display done; the
# caller's games have no title demo (run_dir_without_demo), which would play
# instead of a level if RETURN came late.

# Processor ticks (user + system) of process $1 so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)

# The share of one core, in per cent, of $1 ticks over $2 seconds of wall time.
share() { printf '%5.1f' "$(echo "100 * $1 / $hz / $2" | bc -l)"; }

# play SECONDS: UP held, LEFT, SPACE, RIGHT, and 'y' at a prompt, over and over.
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

# start_level NAME PICTURE COMMAND...: starts the game in the background
# (game_pid), waits for its window (window), and presses RETURN until a level
# shows (the HUD's teal strip): a key sent while an emulated game is still
# starting can be lost. PICTURE is where the look is kept.
start_level() {
  local name=$1 picture=$2 tries=0
  shift 2
  "$@" >/dev/null 2>&1 &
  game_pid=$!
  window=
  for _ in $(seq 900); do
    window=$(xdotool search --onlyvisible --name '^Brinehop$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "$name: no window"; return 1; }
  until xdotool mousemove --window "$window" 320 240 && press Return && sleep 2 &&
    import -window "$window" "$picture" 2>/dev/null && is_teal "$picture" 638 2; do
    tries=$((tries + 1))
    ((tries < 15)) || { echo "$name: no level after RETURN"; return 1; }
  done
  sleep 1
}
