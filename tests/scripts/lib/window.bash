# Helpers for driving the built game in a real X window under Xvfb.
# Source after setting: exe, run_dir. Call start_display first (its screen is
# 800x600x24 unless xvfb_screen names another).
#
# The SDL 1.2 library the game runs on: the system's (sdl12-compat) unless
# BRINEHOP_SDL=classic, which the script.classic.* tests set together with
# BRINEHOP_BUILD_DIR. Then sourcing this fetches classic SDL 1.2.15 into the
# build folder once and exports GAME_LIBRARY_PATH, the folder holding its
# libSDL-1.2.so.0; start_game runs the game with LD_LIBRARY_PATH set to it. A
# script that starts the game itself does the same with game_library_env and
# calls check_sdl_library. Where classic SDL 1.2 cannot be had, the script
# skips with exit status 77 and the reason.
. "$(dirname "${BASH_SOURCE[0]}")/classic_sdl.bash"
if [ "${BRINEHOP_SDL:-}" = classic ] && [ -z "${GAME_LIBRARY_PATH:-}" ]; then
  if ! GAME_LIBRARY_PATH=$(classic_sdl_folder "${BRINEHOP_BUILD_DIR:?the build folder}" 2>&1); then
    echo "SKIP: no classic SDL 1.2 to run on: $GAME_LIBRARY_PATH"
    exit 77
  fi
  export GAME_LIBRARY_PATH
fi

# Where pixel() keeps the pictures it has read, as raw RGB; stop_display
# removes it. Named for this shell, so the same in every $(pixel ...).
pixel_cache=${TMPDIR:-/tmp}/brinehop-pixels-$$

# The variables that make a game started with env use the chosen SDL library.
game_library_env() {
  [ -z "${GAME_LIBRARY_PATH:-}" ] || echo "LD_LIBRARY_PATH=$GAME_LIBRARY_PATH"
}

# The libSDL-1.2.so.0 file the game should load: the classic one from
# GAME_LIBRARY_PATH, or the system's.
expected_sdl_library() {
  if [ -n "${GAME_LIBRARY_PATH:-}" ]; then
    readlink -f "$GAME_LIBRARY_PATH/libSDL-1.2.so.0"
  else
    system_sdl12_file
  fi
}

# Fails unless the running process $1 has mapped exactly the SDL 1.2 library
# meant for it.
check_sdl_library() {
  local mapped expected
  mapped=$(awk '$6 ~ /\/libSDL-1\.2\.so/ { print $6 }' "/proc/$1/maps" 2>/dev/null | sort -u)
  expected=$(expected_sdl_library)
  [ -n "$mapped" ] || fail "the game ($1) has no SDL 1.2 library mapped (gone already?)"
  [ "$mapped" = "$expected" ] || fail "the game runs on $(echo $mapped), not on $expected"
}

# Xvfb picks a display number no other X server holds (-displayfd): a lock
# file in /tmp shows only the servers of this file system, while the sockets'
# abstract names are shared with every server on the machine, those of other
# chroots and containers included. A number taken by another server would put
# the game on that server's screen.
start_display() {
  local answer
  answer=$(mktemp)
  # -noreset: by default Xvfb resets itself whenever its last client leaves,
  # and a game that connects during the reset finds no display ("x11 not
  # available"); the readiness probe below and every quit game are such clients.
  Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-800x600x24}" -nolisten tcp -noreset 3>"$answer" >/dev/null 2>&1 &
  xvfb_pid=$!
  display_number=
  for _ in $(seq 100); do
    display_number=$(head -n 1 "$answer" 2>/dev/null | tr -dc 0-9)
    [ -n "$display_number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$answer"
  [ -n "$display_number" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":${display_number}"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; xdotool getmouselocation >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb did not start" >&2
  return 1
}

stop_display() {
  rm -rf "$pixel_cache"
  [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null || true
  if [ -n "${xvfb_pid:-}" ]; then
    end_x_server "$xvfb_pid" "${DISPLAY:-}"
    xvfb_pid=
  fi
}

# end_x_server PID :N: ends an X server this shell started so that it cleans
# up after itself (SIGTERM and a wait; SIGKILL only when it does not go within
# 5 s), then removes what it left of display :N.
end_x_server() {
  local pid=$1 display=$2
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  remove_stale_x_files "$display"
}

# remove_stale_x_files :N: an X server that was killed leaves its lock file and
# its socket; they keep display :N from being used again. Removes them when no
# process holds the lock any more.
remove_stale_x_files() {
  local number=${1#:} holder
  number=${number%%.*}
  [[ $number =~ ^[0-9]+$ ]] || return 0
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] || return 0
  holder=$(tr -dc 0-9 <"/tmp/.X$number-lock" 2>/dev/null || true)
  if [ -n "$holder" ] && [ -d "/proc/$holder" ]; then return 0; fi
  rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
}

# The same for a game too short-lived to look at while it runs: started with
# LD_DEBUG=files and LD_DEBUG_OUTPUT=$1, the dynamic loader wrote $1.PID with
# the path of every library it started.
check_sdl_library_trace() {
  local started expected
  started=$(cat "$1".* 2>/dev/null | sed -n 's/.*calling init: \(.*libSDL-1\.2\.so.*\)$/\1/p' |
    xargs -r -n 1 readlink -f | sort -u)
  expected=$(expected_sdl_library)
  [ -n "$started" ] || fail "the loader's trace $1.* names no SDL 1.2 library"
  [ "$started" = "$expected" ] || fail "the game ran on $(echo $started), not on $expected"
}

# The game's progress: tests/probes/flip_count.cpp, preloaded into the game,
# keeps the count of its flips (one every pass of every screen) in a file. The
# library is the one BRINEHOP_FLIP_PROBE names (CTest sets it), or else the one
# in the build folder; where it is not built, games start without it and a
# wait for passes fails saying so.
flip_probe_library() {
  local library
  for library in "${BRINEHOP_FLIP_PROBE:-}" "${build_dir:-}/tests/libflip_count.so" \
    "${BRINEHOP_BUILD_DIR:-}/tests/libflip_count.so"; do
    [ "$library" != /tests/libflip_count.so ] && [ -f "$library" ] && { echo "$library"; return 0; }
  done
  return 1
}

# use_flip_probe FILE: the game started next counts its flips in FILE
# (flip_file), through the variables in the array flip_probe_env, to be given
# to env as the game is started. A sanitized game has its runtime first in the
# library list unless a library is preloaded ahead of it: it is told not to
# mind (any ASAN_OPTIONS already set are kept).
use_flip_probe() {
  local library
  flip_file= flip_probe_env=()
  library=$(flip_probe_library) || return 0
  flip_file=$1
  rm -f "$flip_file"
  flip_probe_env=("LD_PRELOAD=${LD_PRELOAD:+$LD_PRELOAD:}$library" "BRINEHOP_FLIP_COUNT_FILE=$flip_file")
  case ":${ASAN_OPTIONS:-}:" in
    *:verify_asan_link_order=0:*) ;;
    *) flip_probe_env+=("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0") ;;
  esac
}

# The flips the game started last has made so far (0 until its libraries are
# loaded; the count stays once it has ended). The probe puts the file in place
# whole, so one read is one count.
flips() {
  [ -n "${flip_file:-}" ] ||
    fail "no count of the game's flips: the flip_count probe is not built (${BRINEHOP_FLIP_PROBE:-BRINEHOP_FLIP_PROBE unset})"
  local now
  now=$(cat "$flip_file" 2>/dev/null || true)
  [[ $now =~ ^[0-9]{20}$ ]] || now=0
  echo $((10#$now))
}

# wait_passes N [BOUND]: waits until the game has flipped N more times than
# when asked, that is until it has read the keys and drawn its screen N more
# times, for up to BOUND seconds (60); fails, naming the count, when the bound
# passes or the game ends first. Before a check that something did not
# happen: by then the game has surely seen the key and acted on it, however
# loaded the machine. A pass is 40 ms of the game's time: 25 passes stand for
# a second.
wait_passes() {
  local wanted=$1 bound=${2:-60} start now deadline
  start=$(flips) || exit 1
  deadline=$((SECONDS + bound))
  while :; do
    now=$(flips) || exit 1
    ((now - start >= wanted)) && return 0
    kill -0 "$game_pid" 2>/dev/null ||
      fail "the game ended after $((now - start)) of the $wanted passes waited for (flip $now)"
    ((SECONDS < deadline)) ||
      fail "the game made $((now - start)) of the $wanted passes waited for in $bound s (flip $now)"
    sleep 0.05
  done
}

# wait_until BOUND COMMAND...: runs the command again and again until it
# succeeds, for up to BOUND seconds; returns 1, saying why on standard error,
# when the bound passes or the game ($game_pid) ends first. Before a check that
# something happened: the script's own check of it follows, as strict as ever.
wait_until() {
  local bound=$1 deadline
  shift
  deadline=$((SECONDS + bound))
  while :; do
    "$@" && return 0
    if ! kill -0 "$game_pid" 2>/dev/null; then
      echo "(waited for: $*: the game has ended)" >&2
      return 1
    fi
    if ((SECONDS >= deadline)); then
      echo "(waited for: $*: not so after $bound s)" >&2
      return 1
    fi
    sleep 0.1
  done
}

# Starts the game from its run-time folder with real video and silent audio,
# with the function's arguments as the game's; its output goes to $game_log
# when set, its standard error apart to $game_err when that is set. The game
# counts its flips (use_flip_probe) in $game_log.flips.
start_game() {
  local log=${game_log:-$(mktemp)} err=${game_err:-}
  use_flip_probe "$log.flips"
  (
    cd "$run_dir"
    if [ -n "$err" ]; then exec 2>"$err"; else exec 2>&1; fi
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=${GAME_AUDIO:-dummy} exec env $(game_library_env) \
      "${flip_probe_env[@]}" "$exe" "$@"
  ) >"$log" &
  game_pid=$!
  if wait_for_window; then
    check_sdl_library "$game_pid"
    return 0
  fi
  echo "the game window did not appear; the game said: $(cat "$log" ${err:+"$err"})" >&2
  return 1
}

# Waits up to 60 s for the window of the game started as $game_pid and leaves
# its id in window; fails at once when the game ends first.
wait_for_window() {
  local deadline=$((SECONDS + 60))
  window=
  while :; do
    window=$(xdotool search --name '^Brinehop$' 2>/dev/null | head -n 1) && [ -n "$window" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# Holds a key long enough for the game's keyboard poll to see it.
press() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool keydown "$1"
  sleep "${2:-0.3}"
  xdotool keyup "$1"
}

# Waits up to $1 seconds for the game to end and leaves its exit status in
# game_status ("timeout" when it is still running). Call it in this shell,
# not inside $(...): only the shell that started the game can collect it.
wait_game() {
  local limit=$(( $1 * 10 ))
  game_status=timeout
  for _ in $(seq "$limit"); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      game_status=0
      wait "$game_pid" || game_status=$?
      return 0
    fi
    sleep 0.1
  done
}

screenshot() {
  import -window "$window" "$1"
}

# "r g b" of one pixel of a picture; "-999 -999 -999", which is no colour, where the
# picture has no such pixel (a window pictured while it is still being mapped
# can be smaller than the game's screen).
pixel() {
  # The picture is read once into raw RGB (under $pixel_cache, named for the
  # picture's content), then each pixel is three bytes of it: a script that
  # reads twenty pixels of a screenshot decodes it once, so a loaded machine
  # does not spend a check's time decoding. As three channels even where the
  # picture is grey (a window not yet drawn is black, which ImageMagick keeps
  # as one channel).
  local raw part w h rgb
  raw=$(md5sum "$1" 2>/dev/null) || { echo "-999 -999 -999"; return 0; }
  raw=$pixel_cache/${raw:0:32} part=$raw.$BASHPID
  if [ ! -s "$raw.size" ]; then
    mkdir -p "$pixel_cache"
    read -r w h < <(identify -format '%w %h\n' "$1" 2>/dev/null) || true
    if [[ $w =~ ^[0-9]+$ && $h =~ ^[0-9]+$ ]] &&
      convert "$1" -type TrueColor -depth 8 "rgb:$part" 2>/dev/null &&
      [ "$(stat -c %s "$part")" = $((w * h * 3)) ]; then
      mv "$part" "$raw"
      echo "$w $h" >"$part"
      mv "$part" "$raw.size"
    else
      rm -f "$part"
      echo "-999 -999 -999"
      return 0
    fi
  fi
  read -r w h <"$raw.size"
  if (($2 < 0 || $3 < 0 || $2 >= w || $3 >= h)); then
    echo "-999 -999 -999"
    return 0
  fi
  rgb=$(od -A n -t u1 -j $(((${3} * w + ${2}) * 3)) -N 3 "$raw" | xargs)
  [[ $rgb =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || rgb="-999 -999 -999"
  echo "$rgb"
}

# Succeeds when two "r g b" colours differ by at most $3 in each channel.
close_colour() {
  local a=($1) b=($2) limit=$3 i
  for i in 0 1 2; do
    local d=$(( ${a[i]%.*} - ${b[i]%.*} ))
    (( d < 0 )) && d=$(( -d ))
    (( d <= limit )) || return 1
  done
}

# A screenshot that cannot hang on a window that has gone.
shot() {
  timeout 10 import -window "$window" "$1" 2>/dev/null ||
    fail "no screenshot $1 (game running: $(kill -0 "$game_pid" 2>/dev/null && echo yes || echo no))"
}

# The text and panel colour (0,128,128), after the 16-bit screen, at ($2,$3).
is_teal() {
  close_colour "$(pixel "$1" "$2" "$3")" "0 128 128" 6
}

# A copy of the run folder in $1 whose title plays no demo (it has no demo
# file: the game says so once on standard error, 20 s into its title), for a
# script that looks at the title for longer than the title waits for its demo
# on a loaded machine; prints the folder. demo_window checks the demo.
run_dir_without_demo() {
  mkdir -p "$1"
  cp -R -P "$run_dir/data" "$run_dir/font.ttf" "$1/"
  rm "$1/data/demo.rep"
  echo "$1"
}

# The box of a paused level in picture $1: teal in the middle, narrower than
# a prompt's (which reaches x = 200).
paused_box() { is_teal "$1" 320 229 && ! is_teal "$1" 200 229; }

# A copy of picture $1 kept after the script (its folder goes), for a failure
# to show: prints where.
keep_picture() {
  local kept
  kept=$(mktemp "${TMPDIR:-/tmp}/brinehop-failed-XXXXXX.png") && cp "$1" "$kept" && echo "$kept"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts openbox, a small window manager, on the display and waits until it
# has taken the screen; its pid is left in wm_pid.
start_openbox() {
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}

# One quick tap (xdotool key: down and up at once) into the game's window,
# given the keyboard first.
tap() {
  if [ -n "${wm_pid:-}" ]; then
    xdotool windowactivate --sync "$window" 2>/dev/null || true
  else
    xdotool windowfocus --sync "$window" 2>/dev/null || true
  fi
  xdotool key "$1"
}

# Light text on the game's pictures is white edged in dark. In the block
# GEOMETRY (WxH+X+Y) of picture $1: "white edged" pixel counts, the white ones
# and those with a dark one within 2 pixels.
edged_white_pixels() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- | awk -F'[(),:]' '
    NR > 1 {
      r = $4 + 0; g = $5 + 0; b = $6 + 0; p = ($1 + 0) "," ($2 + 0)
      if (r > 220 && g > 220 && b > 220) white[p] = 1
      if (r < 50 && g < 70 && b < 90) dark[p] = 1
    }
    END {
      for (p in white) {
        split(p, c, ","); n++; found = 0
        for (dx = -2; dx <= 2 && !found; dx++)
          for (dy = -2; dy <= 2 && !found; dy++)
            if ((c[1] + dx) "," (c[2] + dy) in dark) found = 1
        edged += found
      }
      print n + 0, edged + 0
    }'
}

# White pixels with a dark one within 2 pixels in the top left corner of
# picture $1, where the small "Demo" or "Replay" mark goes.
mark_pixels() {
  local white edged
  read -r white edged < <(edged_white_pixels "$1" 80x26+0+0)
  echo "$edged"
}

# The game window's size, "WxH" (xwininfo), and a wait of up to 30 s for it to
# be $1: the game switches on its next pass after the key.
size() {
  xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
size_is() {
  [ "$(size)" = "$1" ]
}
wait_size() {
  wait_until 30 size_is "$1"
}

# shot_where PICTURE TEST [ARGS...]: a screenshot of the game's window into
# PICTURE, then TEST PICTURE ARGS...: for wait_until, as in
# `wait_until 30 shot_where "$work/level.png" is_teal 638 2`. A window that
# cannot be pictured yet (a restored one not mapped again) is not so yet.
shot_where() {
  local picture=$1 test=$2
  shift 2
  timeout 10 import -window "$window" "$picture" 2>/dev/null || return 1
  "$test" "$picture" "$@"
}
