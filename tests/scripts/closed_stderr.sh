#!/usr/bin/env bash
# Started with standard error closed (2>&-) and a sea picture that makes the
# image library print a warning: the warning must not land in the X socket.
# The title shows, and 'q' ends the game with status 0.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

# A copy of the run-time folder whose sea picture carries, after its header, a
# text chunk with a wrong CRC: libpng warns "tEXt: CRC error" and goes on.
cp -r "$run_dir/data" "$work/data"
cp "$run_dir/font.ttf" "$work/"
sea=$run_dir/data/images/sea3.png
{ head -c 33 "$sea"; printf '\0\0\0\4tEXtkey\0\336\255\276\357'; tail -c +34 "$sea"; } >"$work/data/images/sea3.png"

# The picture does make the library warn (on the dummy drivers, stderr kept).
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec env $(game_library_env) "$exe") >/dev/null 2>"$work/warning" &
game_pid=$!
for _ in $(seq 600); do grep -q 'libpng warning' "$work/warning" && break; sleep 0.1; done
kill "$game_pid"; wait "$game_pid" 2>/dev/null || true
grep -q 'libpng warning' "$work/warning" || fail "the picture made no warning: $(cat "$work/warning")"

start_display
(cd "$work" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec env $(game_library_env) "$exe" 2>&-) >"$work/out" &
game_pid=$!
wait_for_window || true
[ -n "$window" ] || fail "no window; the game said: $(cat "$work/out")"
check_sdl_library "$game_pid"
[ "$(readlink "/proc/$game_pid/fd/2")" = /dev/null ] ||
  fail "standard error is $(readlink "/proc/$game_pid/fd/2"), expected /dev/null"

# The title panel's teal corner, between (0,128,128) and (31,159,159), once drawn.
read -r title_w title_h < <(identify -format '%w %h\n' "$work/data/images/title.png")
shown=
deadline=$((SECONDS + 30))
while ((SECONDS < deadline)); do
  screenshot "$work/title.png" 2>/dev/null || true
  if [ -s "$work/title.png" ]; then
    corner=($(pixel "$work/title.png" $((320 - title_w / 2 + 1)) $((240 - title_h / 2 + 1))))
    if (( ${corner[0]} <= 40 && ${corner[1]} >= 120 && ${corner[1]} <= 167 && ${corner[2]} >= 120 && ${corner[2]} <= 167 )); then
      shown=yes
      break
    fi
  fi
  sleep 0.2
done
[ -n "$shown" ] || fail "the title did not show (the game hangs in its first flip?)"

press q
wait_game 60
[ "$game_status" = 0 ] || fail "the game should end with status 0 after 'q', got $game_status"
[ ! -s "$work/out" ] || fail "the game printed: $(cat "$work/out")"
echo "closed standard error: ok"
