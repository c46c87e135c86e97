#!/usr/bin/env bash
# Full screen on a 1920 x 1080 screen. Without a window manager F11 leaves
# the window whole as it was. Under one (openbox): F11
# and Alt+Enter each switch the title to full screen (the window covers the
# screen: sky and sea at their scaled places, black bars at the sides) and
# back to 640 x 480; Alt+Enter leaves the title showing, however quick, and
# switches every time, in a level too; F11 held for a second
# switches once; in a level two switches and the level goes on (its HUD, and a
# 'q' tap gives the quit prompt); --fullscreen starts full screen; --help and
# --version print and end with 0. On classic SDL 1.2.15 (fetched into the
# build folder, lib/classic_sdl.bash; CLASSIC_SDL_DIR names another folder
# holding libSDL-1.2.so.0), the switch either works or leaves the window as it
# was, and the game plays on; where apt has no classic SDL that part is
# skipped with the reason.
set -euo pipefail
exe=$1 run_dir=$2 build_dir=$3
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
# openbox may have gone with its X server already.
trap 'stop_display; [ -z "${wm_pid:-}" ] || kill "$wm_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

for tool in openbox xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/install-deps.sh test)"; exit 77; }
done

# --help and --version answer at once, without a display, and end with 0.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
answer=$(DISPLAY= "$exe" --version) || fail "--version should end with 0"
[ "$answer" = "Brinehop $version" ] || fail "--version printed '$answer', expected 'Brinehop $version'"
answer=$(DISPLAY= "$exe" --help) || fail "--help should end with 0"
for word in --fullscreen --help --version F11 Alt+Enter; do
  grep -q -- "$word" <<<"$answer" || fail "--help does not name $word: $answer"
done

xvfb_screen=1920x1080x24 start_display


sky=$run_dir/data/images/sky2.png sea=$run_dir/data/images/sea3.png
read -r sea_w sea_h < <(identify -format '%w %h\n' "$sea")
read -r sky_w sky_h < <(identify -format '%w %h\n' "$sky")
# The title is looked at for long, full screen: on a loaded machine longer
# than the 20 s it waits before its demo (which F11 and Alt+Enter let play on).
# The game runs where it has no demo to play.
run_dir=$(run_dir_without_demo "$work/run")

# No window manager yet: SDL would report a switch that leaves the window as
# it is, showing a cut piece of the scaled picture. F11 changes nothing.
game_log="$work/no-wm.log" start_game
wait_passes 25
press F11
wait_passes 38
[ "$(size)" = 640x480 ] || fail "F11 without a window manager: the window should stay 640x480, not $(size)"
shot "$work/no-wm.png"
for point in "5 10" "630 10" "5 470" "630 470"; do
  read -r x y <<<"$point"
  if ((y < 240)); then tile=$sky tx=$((x % sky_w)) ty=$((y % sky_h)); else tile=$sea tx=$((x % sea_w)) ty=$(((y - 240) % sea_h)); fi
  close_colour "$(pixel "$work/no-wm.png" "$x" "$y")" "$(pixel "$tile" "$tx" "$ty")" 12 ||
    fail "F11 without a window manager: the whole title expected in the window, not at ($x,$y)"
done
press q
wait_game 60
[ "$game_status" = 0 ] || fail "q should end the game with 0 after F11 without a window manager, got $game_status"

start_openbox

# A tap of F11 or of Alt+Enter, held for $2 seconds (0.3 unless given).
tap_keys() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool keydown $1
  sleep "${2:-0.3}"
  xdotool keyup $1
}

# The 640 x 480 picture scaled by 2.25 to 1440 x 1080, 240 pixels from the left.
scaled_x() { echo $((240 + $1 * 9 / 4)); }
scaled_y() { echo $(($1 * 9 / 4)); }

# The title full screen: sky above the water line, sea below, black bars.
# What is wrong with the screen's picture $1 (a file in $work), if anything.
full_screen_title_fault() {
  local shot_file=$work/$1.png
  for x in 5 100 630; do
    close_colour "$(pixel "$shot_file" "$(scaled_x $x)" "$(scaled_y 10)")" \
      "$(pixel "$sky" $((x % sky_w)) $((10 % sky_h)))" 16 || { echo "$1: sky expected at game ($x,10)"; return; }
    close_colour "$(pixel "$shot_file" "$(scaled_x $x)" "$(scaled_y 470)")" \
      "$(pixel "$sea" $((x % sea_w)) $(((470 - 240) % sea_h)))" 16 || { echo "$1: sea expected at game ($x,470)"; return; }
  done
  for point in "0 0" "120 540" "239 1079" "1680 0" "1800 540" "1919 1079"; do
    read -r x y <<<"$point"
    close_colour "$(pixel "$shot_file" "$x" "$y")" "0 0 0" 0 || { echo "$1: black bar expected at ($x,$y)"; return; }
  done
  # The title, not a level: no HUD strip at the picture's top right.
  is_teal "$shot_file" "$(scaled_x 638)" "$(scaled_y 2)" && { echo "$1: a level started"; return; }
  return 0
}
# A picture of the screen as $1 that shows the title full screen.
full_screen_title_shows() {
  import -window root "$work/$1.png" && [ -z "$(full_screen_title_fault "$1")" ]
}
# After a switch: as much of the game's time as before its picture is taken
# (half a second, or $2 passes), then the title full screen once drawn.
check_full_screen_title() {
  local fault
  wait_passes "${2:-13}"
  wait_until 30 full_screen_title_shows "$1" || true
  fault=$(full_screen_title_fault "$1")
  [ -z "$fault" ] || fail "$fault (the picture: $(keep_picture "$work/$1.png")); the events: $(grep -E 'KEY|FOCUS' "$work/game.log" | tail -n 12)"
}

# Pictures of the game's window (in 640 x 480): a level shows (its HUD strip),
# or does not.
in_level() { is_teal "$1" 638 2; }
not_in_level() { ! is_teal "$1" 638 2; }
# The same full screen, a picture of the screen as $1.
in_level_full_screen() {
  import -window root "$1" && is_teal "$1" "$(scaled_x 638)" "$(scaled_y 2)"
}
# The quit prompt's wide box.
quit_prompt() {
  is_teal "$1" 200 229 && is_teal "$1" 320 229 && is_teal "$1" 440 229
}

# SDL 2 logs the key and window events it hands the game (sdl12-compat): a
# failure below shows what the game was told.
SDL_EVENT_LOGGING=1 game_log="$work/game.log" start_game
wait_size 640x480 || fail "the window should start at 640x480, not $(size)"
wait_passes 25

tap_keys F11
wait_size 1920x1080 || fail "F11: the window should cover the screen, not $(size)"
check_full_screen_title f11
tap_keys F11
wait_size 640x480 || fail "F11 again: the window should be 640x480, not $(size)"

tap_keys alt+Return
wait_size 1920x1080 || fail "Alt+Enter: the window should cover the screen, not $(size)"
check_full_screen_title alt-enter
tap_keys alt+Return
wait_size 640x480 || fail "Alt+Enter again: the window should be 640x480, not $(size)"
wait_passes 13
shot "$work/after-alt-enter.png"
is_teal "$work/after-alt-enter.png" 638 2 &&
  fail "Alt+Enter on the title started a level; the events: $(grep -E 'KEY|FOCUS' "$work/game.log" | tail -n 20)"

# Quick Alt+Enters as a player types them ($1 of them, xdotool key: the four
# key events at once), then $2 with Alt held a moment and a quick RETURN as it
# is let go: each one switches, the window ends as it began.
quick_alt_enters() {
  local i expect=1920x1080
  for ((i = 1; i <= $1 + $2; i++)); do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    if ((i <= $1)); then
      xdotool key alt+Return
    else
      xdotool keydown alt sleep 0.15 key Return keyup alt
    fi
    wait_size $expect ||
      fail "quick Alt+Enter $i of $(($1 + $2)): the window should be $expect, not $(size); the events: $(grep -E 'KEY|FOCUS' "$work/game.log" | tail -n 12)"
    if [ $expect = 1920x1080 ]; then expect=640x480; else expect=1920x1080; fi
  done
}
quick_alt_enters 10 4
wait_passes 13
shot "$work/after-quick-alt-enters.png"
is_teal "$work/after-quick-alt-enters.png" 638 2 &&
  fail "a quick Alt+Enter on the title started a level; the events: $(grep -E 'KEY|FOCUS' "$work/game.log" | tail -n 20)"

# F11 held for a second: one switch, seen as one change of size while held.
xdotool windowfocus --sync "$window" 2>/dev/null || true
changes=0 last=$(size)
xdotool keydown F11
for _ in $(seq 10); do
  sleep 0.1
  now=$(size)
  [ "$now" != "$last" ] && changes=$((changes + 1))
  last=$now
done
xdotool keyup F11
# A second of the game's time after it was let go, then the one switch, once made.
wait_passes 25
wait_size 1920x1080 || true
[ "$(size)" != "$last" ] && changes=$((changes + 1))
[ "$changes" = 1 ] && [ "$(size)" = 1920x1080 ] ||
  fail "F11 held a second should switch once, saw $changes changes ending at $(size)"
tap_keys F11
wait_size 640x480 || fail "F11 after the held one: the window should be 640x480, not $(size)"

# A level, switched there and back: it goes on.
press Return
wait_until 30 shot_where "$work/level-start.png" in_level || true
tap_keys F11
wait_size 1920x1080 || fail "F11 in a level: the window should cover the screen, not $(size); the events: $(grep -E 'KEY|FOCUS' "$work/game.log" | tail -n 12)"
wait_until 30 in_level_full_screen "$work/level-full.png" || true
is_teal "$work/level-full.png" "$(scaled_x 638)" "$(scaled_y 2)" || fail "no HUD in the level full screen"
tap_keys F11
wait_size 640x480 || fail "F11 again in a level: the window should be 640x480, not $(size) (the screen: $(import -window root "$work/f11-again.png" && keep_picture "$work/f11-again.png")); the events: $(grep -E 'KEY|FOCUS' "$work/game.log" | tail -n 12)"
wait_until 30 shot_where "$work/level-window.png" in_level || true
is_teal "$work/level-window.png" 638 2 || fail "no HUD in the level after two switches"
quick_alt_enters 6 2
kill -0 "$game_pid" || fail "the game ended in the level"
# On a loaded machine the switches and their pictures can outlast the level's
# 30 s (its prompt then stands: y plays again), or the game's stall pauses it
# (p plays on); the 'q' tap goes to a level that runs.
shot "$work/before-q.png"
if quit_prompt "$work/before-q.png"; then
  echo "the level ran out of time during the switches on this loaded machine: y plays again"
  press y
elif paused_box "$work/before-q.png"; then
  echo "the level paused itself after a stall of this loaded machine: p plays on"
  press p
fi
wait_passes 13
level_runs() { in_level "$1" && ! is_teal "$1" 320 229; }
wait_until 30 shot_where "$work/before-q.png" level_runs || true
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool keydown q
sleep 0.12
xdotool keyup q
wait_until 30 shot_where "$work/quit-prompt.png" quit_prompt || true
for x in 200 320 440; do
  is_teal "$work/quit-prompt.png" "$x" 229 ||
    fail "a 'q' tap after the switches should show the quit prompt (the picture: $(keep_picture "$work/quit-prompt.png"), before the tap: $(keep_picture "$work/before-q.png"))"
done
press q
wait_until 30 shot_where "$work/title-after-prompt.png" not_in_level || true
press q
wait_game 60
[ "$game_status" = 0 ] || fail "q at the prompt and on the title should end the game with 0, got $game_status"

# Started full screen.
game_log="$work/game-full.log" start_game --fullscreen
wait_size 1920x1080 || fail "--fullscreen: the window should cover the screen, not $(size)"
check_full_screen_title started-full 25
press q
wait_game 60
[ "$game_status" = 0 ] || fail "q should end the game started full screen with 0, got $game_status"

# Classic SDL 1.2: the switch works or changes nothing; the game plays on.
classic_dir=${CLASSIC_SDL_DIR:-}
if [ -z "$classic_dir" ] && ! classic_dir=$(classic_sdl_folder "$build_dir" 2>"$work/classic.why"); then
  classic_dir=
fi
if [ -n "$classic_dir" ] && [ -e "$classic_dir/libSDL-1.2.so.0" ]; then
  # start_game checks in /proc/PID/maps that the classic library is the one loaded.
  GAME_LIBRARY_PATH=$classic_dir game_log="$work/classic.log" start_game
  wait_size 640x480 || fail "classic SDL: the window should start at 640x480, not $(size)"
  wait_passes 25
  tap_keys F11
  wait_passes 38
  case "$(size)" in
    1920x1080 | 640x480) ;;
    *) fail "classic SDL: after F11 the window is $(size)" ;;
  esac
  echo "classic SDL: after F11 the game's named window is $(size)"
  tap_keys F11
  wait_passes 38
  press Return
  wait_until 30 shot_where "$work/classic-level.png" in_level || true
  is_teal "$work/classic-level.png" 638 2 || fail "classic SDL: RETURN should start a level after the switches"
  press q
  wait_until 30 shot_where "$work/classic-prompt.png" quit_prompt || true
  press q
  wait_until 30 shot_where "$work/classic-title.png" not_in_level || true
  press q
  wait_game 60
  [ "$game_status" = 0 ] || fail "classic SDL: the game should end with 0, got $game_status"
else
  echo "classic SDL part skipped: $(cat "$work/classic.why" 2>/dev/null || echo "no libSDL-1.2.so.0 in $classic_dir")"
fi
echo "full screen: ok"
