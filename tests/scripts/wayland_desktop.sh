#!/usr/bin/env bash
# The game on a Wayland desktop, started as a desktop session starts it.
#
# With DISPLAY (Xwayland) and WAYLAND_DISPLAY both set, on a headless weston:
# the game takes the X11 software path (no OpenGL or EGL library mapped), the
# title shows, and 'q' ends it with status 0.
#
# With WAYLAND_DISPLAY alone, SDL takes its own Wayland path. That needs a seat,
# which headless weston lacks (SDL crashes at its start there), so it runs on
# weston's x11 backend inside Xvfb, whose keyboard and mouse weston takes as
# its seat: the title shows, 'q' ends the game with status 0, and when the
# compositor is killed the game ends within 2 s and leaves no process behind.
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
. "$(dirname "$0")/lib/weston.bash"
begin_weston_script

# Starts the game as a session would: no SDL_VIDEODRIVER; $1... are the
# display variables.
start_desktop_game() {
  (cd "$run_dir" && exec env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY \
    XDG_RUNTIME_DIR="$weston_dir" SDL_AUDIODRIVER=dummy $(game_library_env) "$@" "$exe") \
    >"$work/out" 2>"$work/err" &
  game_pid=$!
}

# The game's mapped files whose paths match $1 (none: nothing printed).
mapped() {
  awk -v pattern="$1" '$6 ~ pattern { print $6 }' "/proc/$game_pid/maps" 2>/dev/null | sort -u
}

# 1. Xwayland beside Wayland.
start_weston_xwayland || fail "weston did not start"
start_desktop_game DISPLAY="$xwayland_display" WAYLAND_DISPLAY="$wayland_socket"
wait_for_window || fail "no window on Xwayland; the game said: $(cat "$work/out" "$work/err")"
check_sdl_library "$game_pid"
shown=
for _ in $(seq 150); do
  timeout 10 import -window "$window" "$work/xwayland.png" 2>/dev/null &&
    (($(teal_pixels "$work/xwayland.png") > 20000)) && { shown=yes; break; }
  sleep 0.2
done
[ -n "$shown" ] || fail "the title did not show on Xwayland"
graphics=$(mapped '/lib(GL|EGL|GLX)[^/]*[.]so')
[ -z "$graphics" ] || fail "the X11 software path should load no OpenGL, but mapped: $(echo $graphics)"
press_in_window q
wait_game 60
[ "$game_status" = 0 ] || fail "on Xwayland, 'q' should end the game with status 0, got $game_status: $(cat "$work/err")"
game_pid=
echo "Xwayland beside Wayland: the X11 software path, the title, q -> 0"
stop_weston

# 2. Wayland alone, on weston's x11 backend in Xvfb.
start_display
start_weston x11 --width=800 --height=600 || fail "weston's x11 backend did not start"
start_desktop_game WAYLAND_DISPLAY="$wayland_socket"
shown=
for _ in $(seq 50); do
  kill -0 "$game_pid" 2>/dev/null || fail "on Wayland the game ended: $(cat "$work/out" "$work/err")"
  import -window root "$work/wayland.png" 2>/dev/null &&
    (($(teal_pixels "$work/wayland.png") > 20000)) && { shown=yes; break; }
  sleep 0.2
done
[ -n "$shown" ] || fail "the title did not show on Wayland; the game said: $(cat "$work/out" "$work/err")"
check_sdl_library "$game_pid"
[ -n "$(mapped '/libwayland-client[.]so')" ] || fail "the game shows its title without Wayland's library"
# weston places the 640 x 480 window inside its 800 x 600 output, below its
# panel: the output's middle is always on the window. A click there gives the
# game the keyboard. Xvfb starts its pointer there already, and weston learns
# where the pointer is only from a motion: without one, it would take the click
# at its panel's corner, on its terminal launcher.
sleep 1
xdotool mousemove 300 200
sleep 0.3
xdotool mousemove 400 300
sleep 0.3
xdotool click 1
sleep 0.5
xdotool keydown q
sleep 0.4
xdotool keyup q
wait_game 60
[ "$game_status" = 0 ] || fail "on Wayland, 'q' should end the game with status 0, got $game_status: $(cat "$work/err")"
echo "Wayland alone: SDL's Wayland path, the title, q -> 0"

# The compositor killed under the title: the game must not outlive it.
start_desktop_game WAYLAND_DISPLAY="$wayland_socket"
for _ in $(seq 50); do
  [ -n "$(mapped '/libwayland-client[.]so' 2>/dev/null)" ] && break
  sleep 0.2
done
sleep 1
kill_weston KILL
wait_game 2
[ "$game_status" != timeout ] || fail "on Wayland, the game still runs 2 s after the compositor was killed"
game_pid=
echo "Wayland alone, compositor killed: ended with status $game_status; said: $(cat "$work/err" | tr '\n' ' ')"
echo "wayland desktop: ok"
