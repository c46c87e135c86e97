# Helpers for running the game under weston, the Wayland compositor, on its
# Xwayland display. Source after window.bash.

# Skips the script (77) with the reason when weston or Xwayland is missing.
need_weston() {
  local tool
  for tool in weston Xwayland; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# start_weston BACKEND [ARGS...]: weston on its headless or x11 backend (the
# latter on $DISPLAY) with Xwayland, in a runtime folder and on a socket of its
# own. Leaves Xwayland's display in xwayland_display (":N"), the Wayland
# socket's name in wayland_socket, weston's runtime folder in weston_dir and its
# pid in weston_pid.
start_weston() {
  local backend=$1
  shift
  weston_dir=$(mktemp -d)
  chmod 700 "$weston_dir"
  wayland_socket=brinehop-$$-$RANDOM
  # Xwayland's socket goes in /tmp/.X11-unix, which a booted system makes
  # (and Xvfb makes for itself) but weston does not: without it weston fails
  # to start, as in a fresh chroot or container.
  [ -d /tmp/.X11-unix ] || { mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; }
  (XDG_RUNTIME_DIR=$weston_dir exec weston --backend="$backend-backend.so" --xwayland \
    --socket="$wayland_socket" --idle-time=0 --log="$weston_dir/log" "$@") >/dev/null 2>&1 &
  weston_pid=$!
  local number=
  for _ in $(seq 100); do
    number=$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$weston_dir/log" 2>/dev/null | head -n 1)
    [ -n "$number" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$number" ] || { echo "weston did not start: $(cat "$weston_dir/log" 2>/dev/null)" >&2; return 1; }
  xwayland_display=":$number"
}

# A headless weston whose Xwayland display becomes DISPLAY: what the game
# starts next opens its window on Xwayland.
start_weston_xwayland() {
  start_weston headless || return 1
  export DISPLAY=$xwayland_display
}

# The Xwayland server weston started for its display, once a client asked.
xwayland_pid() {
  pgrep -P "$weston_pid" -x Xwayland | head -n 1
}

# kill_weston SIGNAL: weston dies as a crashed compositor does. The processes
# it started (Xwayland, the clients it launched) are noted first, for
# stop_weston to end: once weston has gone they are no longer its children.
kill_weston() {
  weston_children=$(pgrep -P "$weston_pid" || true)
  kill "-$1" "$weston_pid"
}

# Ends weston, its Xwayland and the clients it launched, and removes its folder.
# Xwayland is ended first, with SIGTERM, so that it removes its display's lock
# and socket; what a killed one left is removed after.
stop_weston() {
  [ -n "${weston_pid:-}" ] || return 0
  local children=${weston_children:-}
  [ -n "$children" ] || children=$(pgrep -P "$weston_pid" || true)
  end_weston_xwayland
  kill -KILL "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  [ -z "$children" ] || kill -KILL $children 2>/dev/null || true
  forget_weston
}

# Ends weston's Xwayland, if it runs, with SIGTERM and up to 5 s to go.
end_weston_xwayland() {
  local xwayland
  xwayland=$(xwayland_pid || true)
  [ -n "$xwayland" ] || return 0
  kill -TERM "$xwayland" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$xwayland" 2>/dev/null || return 0
    sleep 0.1
  done
}

# After weston has gone: removes its folder and what its Xwayland left.
forget_weston() {
  rm -rf "$weston_dir"
  remove_stale_x_files "${xwayland_display:-}"
  weston_pid= weston_children=
}

# begin_weston_script: what a script that plays the game under weston does
# first. Skips it where weston is missing, makes its work folder ($work) and
# sets its way out: the game ($game_pid) killed, weston and what it started
# ended, the script's Xvfb too when it started one, the folder removed.
begin_weston_script() {
  need_weston
  work=$(mktemp -d)
  game_pid=
  trap end_weston_script EXIT
}
end_weston_script() {
  if [ -n "${game_pid:-}" ]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  stop_weston
  stop_display
  rm -rf "$work"
}

# Holds a key in the game's window. Without a seat, Xwayland gives no window
# the focus for keys made up by XTEST, so the key events are sent to the
# window itself. xdotool may fail after sending them, asking Xwayland for the
# focus: what counts is what the game does.
press_in_window() {
  xdotool keydown --window "$window" "$1" 2>/dev/null || true
  sleep "${2:-0.3}"
  xdotool keyup --window "$window" "$1" 2>/dev/null || true
}

# How many pixels of a picture have the title panel's teal, between (0,128,128)
# and (40,167,167).
teal_pixels() {
  convert "$1" -depth 8 -format %c histogram:info:- | awk '
    { gsub(/[(),:]/, " "); count = $1; r = $2; g = $3; b = $4
      if (r <= 40 && g >= 120 && g <= 167 && b >= 120 && b <= 167) teal += count }
    END { print teal + 0 }'
}
