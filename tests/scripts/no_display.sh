#!/usr/bin/env bash
# No display to show the window on, and no SDL_VIDEODRIVER chosen: SDL would
# run the game on a driver that shows nothing. The game must refuse within 2 s,
# with SDL's start-up line on standard output and status 1. Twice: DISPLAY
# unset, and DISPLAY naming a server that is not there.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
game_pid=
trap '[ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null; rm -rf "$work"' EXIT

free_display=90
while [ -e "/tmp/.X${free_display}-lock" ] || [ -e "/tmp/.X11-unix/X${free_display}" ]; do
  free_display=$((free_display + 1))
done

for display in "" ":$free_display"; do
  # No Wayland either: its socket lives in XDG_RUNTIME_DIR.
  rm -f "$work"/loader.*
  # No terminal type either, as under a service or `env -i`: classic SDL's
  # fallback through libcaca must not end the game before it says why.
  (cd "$run_dir" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u TERM -u CACA_DRIVER \
    ${display:+DISPLAY=$display} XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy \
    $(game_library_env) LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" "$exe") \
    >"$work/out" 2>/dev/null &
  game_pid=$!
  wait_game 2
  what="DISPLAY ${display:-unset}"
  # Classic SDL 1.2 falls back to drawing in letters on the terminal, and
  # switches the terminal to its own screen and back before the game refuses:
  # its control sequences are no line of the game's.
  sed -i 's/\x1b\][^\x07]*\x07//g; s/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\x1b[()][A-Z0-9]//g; s/\x1b[=>]//g; s/\r//g' "$work/out"
  [ "$game_status" != timeout ] || fail "$what: the game still runs 2 s later"
  [ "$game_status" = 1 ] || fail "$what: status $game_status, expected 1"
  [ "$(wc -l <"$work/out")" = 1 ] || fail "$what: expected one line, got: $(cat "$work/out")"
  grep -q '^Unable to initiailize SDL: .*no display.*SDL_VIDEODRIVER$' "$work/out" || fail "$what: said $(cat "$work/out")"
  check_sdl_library_trace "$work/loader"
  echo "$what: $(cat "$work/out")"
done
game_pid=
echo "no display: ok"
