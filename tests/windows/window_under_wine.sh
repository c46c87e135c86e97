#!/usr/bin/env bash
# The Windows game, unzipped into a clean folder, in a real window under wine
# and Xvfb, started from another working folder:
#   - the title: sky above the water line and sea below in the colours of the
#     game's pictures, as title_window.sh checks them on Debian (the picture
#     is kept as build/release/windows-title.png);
#   - RETURN starts a level (HUD strip, penguin drawn); the arrows move the
#     penguin: held UP carries it much further than the same time after DOWN
#     has braked it;
#   - q shows the prompt over the level, n goes back to the title;
#   - F11 fills the screen and F11 again gives the 640x480 window back;
#   - q on the title ends the game with status 0;
#   - the sound all the while went through SDL's disk audio driver (needs no
#     sound card) into a file, and it is not silence;
#   - a second game ends with status 0 by the window's close button;
#   - a start-up failure prints its line on standard output, and, when
#     nothing reads standard output, shows it in a message box too.
#
#   window_under_wine.sh WINE GAME_DIR WORK
# WORK is a scratch folder whose WINEPREFIX the caller has made.
set -euo pipefail
wine=$1 game=$2 work=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$game/brinehop.exe run_dir=$game
. "$root/tests/scripts/lib/window.bash"
trap 'stop_display' EXIT
mkdir -p "$work/elsewhere"
g++ -O1 -o "$work/send_close_request" "$root/tests/tools/send_close_request.cpp" -lX11

# Whatever SDL's Direct3D renderer would cost on Xvfb: the software renderer,
# as the game has on X11 under Linux.
game_env=(SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw")

# Starts the game from $work/elsewhere with the function's arguments; waits
# up to 180 s for its window (wine's first start in a prefix is slow).
start_wine_game() {
  rm -f "$work/sound.raw"
  (cd "$work/elsewhere" && exec env "${game_env[@]}" "$wine" "$exe" "$@") >"$work/game.log" 2>&1 &
  game_pid=$!
  local deadline=$((SECONDS + 180))
  window=
  while :; do
    window=$(xdotool search --onlyvisible --name '^Brinehop$' 2>/dev/null | head -n 1) && [ -n "$window" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window appeared: $(cat "$work/game.log")"
    ((SECONDS < deadline)) || fail "no game window within 180 s"
    sleep 0.2
  done
}

# Under wine on an X server without a window manager, a window that has been
# full screen takes keys only while the pointer is over it: the pointer is
# put there before every key.
press() {
  xdotool mousemove --window "$window" 320 240 2>/dev/null || true
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool keydown "$1"
  sleep "${2:-0.3}"
  xdotool keyup "$1"
}

# The title's sky and sea, in the colours of the pictures the game draws them from.
sky=$game/data/images/sky2.png sea=$game/data/images/sea3.png
read -r sea_w sea_h < <(identify -format '%w %h\n' "$sea")
read -r sky_w sky_h < <(identify -format '%w %h\n' "$sky")
title_colours() {
  local x
  for x in 5 100 630; do
    close_colour "$(pixel "$1" "$x" 10)" "$(pixel "$sky" $((x % sky_w)) $((10 % sky_h)))" 12 || return 1
    close_colour "$(pixel "$1" "$x" 470)" "$(pixel "$sea" $((x % sea_w)) $(((470 - 240) % sea_h)))" 12 || return 1
  done
  ! is_teal "$1" 638 2
}
# The penguin's dark pixels under the HUD's rows: "count x y" (their centre).
penguin_at() {
  convert "$1" -depth 8 txt:- | awk '
    BEGIN { FS = "[(),: ]+" }
    NR > 1 && $2 >= 32 && $3 < 80 && $4 < 80 && $5 < 120 { n++; sx += $1; sy += $2 }
    END { if (n > 0) printf "%d %d %d\n", n, sx / n, sy / n; else print "0 0 0" }'
}
level_drawn() {
  local n
  is_teal "$1" 481 2 && is_teal "$1" 638 2 || return 1
  read -r n _ < <(penguin_at "$1")
  ((n >= 200))
}
prompt_shows() { is_teal "$1" 200 229 && is_teal "$1" 320 229; }
distance() { # "n x y" "n x y": how far apart the two centres are, in pixels
  local a=($1) b=($2)
  echo $(((a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]))) | awk '{ printf "%d\n", sqrt($1) }'
}

start_display

# --- One game: title, a level, the prompt, full screen, q ------------------------
start_wine_game
wait_until 120 shot_where "$work/title.png" title_colours ||
  fail "the title's sky and sea should show (the picture: $(keep_picture "$work/title.png"))"
mkdir -p "$root/build/release"
cp "$work/title.png" "$root/build/release/windows-title.png"
echo "title: sky and sea as in the game's pictures"

press Return
wait_until 60 shot_where "$work/level.png" level_drawn ||
  fail "RETURN should start a level (the picture: $(keep_picture "$work/level.png"))"
echo "level: the HUD strip and the penguin"

# DOWN held brakes; UP held speeds the penguin up.
press Down 2
shot "$work/braked-1.png"
sleep 1
shot "$work/braked-2.png"
press Up 1.5
shot "$work/sped.png"
braked=$(distance "$(penguin_at "$work/braked-1.png")" "$(penguin_at "$work/braked-2.png")")
sped=$(distance "$(penguin_at "$work/braked-2.png")" "$(penguin_at "$work/sped.png")")
echo "penguin: $braked pixels in the second after braking, $sped with UP held for a second"
((sped >= braked + 20)) || fail "the arrows should move the penguin (braked: $braked, UP: $sped pixels)"

press q
wait_until 60 shot_where "$work/prompt.png" prompt_shows ||
  fail "q should show the prompt over the level (the picture: $(keep_picture "$work/prompt.png"))"
press n
wait_until 60 shot_where "$work/back.png" title_colours ||
  fail "n should go back to the title (the picture: $(keep_picture "$work/back.png"))"
echo "q: the prompt; n: the title"

read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
press F11
wait_size "${screen_w}x$screen_h" || fail "F11 should fill the ${screen_w}x$screen_h screen, not $(size)"
press F11
wait_size 640x480 || fail "F11 again should give the 640x480 window back, not $(size)"
wait_until 60 shot_where "$work/after-f11.png" title_colours ||
  fail "the title should show again after F11 twice (the picture: $(keep_picture "$work/after-f11.png"))"
echo "F11: full screen and back"

[ -s "$work/sound.raw" ] || fail "no sound reached SDL's disk audio driver"
loudest=$(od -A n -t d2 -v "$work/sound.raw" | tr -s ' ' '\n' | awk 'NF { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
echo "sound: $(stat -c %s "$work/sound.raw") bytes through the disk driver, loudest sample $loudest"
((loudest >= 1000)) || fail "the sound written through the disk driver is silence (loudest sample $loudest)"

press q
wait_game 60
[ "$game_status" = 0 ] || fail "q on the title should end the game with status 0, not $game_status"
echo "q: the game ended with status 0"

# --- The close button ----------------------------------------------------------
start_wine_game
wait_until 120 shot_where "$work/title-2.png" title_colours || fail "the second game's title should show"
"$work/send_close_request" "$window" || fail "could not send the close request"
wait_game 60
[ "$game_status" = 0 ] || fail "the close button should end the game with status 0, not $game_status"
echo "close button: the game ended with status 0"

# --- A start-up failure ----------------------------------------------------------
broken=$work/broken
cp -R "$game" "$broken"
rm "$broken/data/images/sky2.png"
# Read by a script (standard output a file): the line, no box.
status=0
(cd "$work/elsewhere" && env "${game_env[@]}" timeout 120 "$wine" "$broken/brinehop.exe") >"$work/broken.out" 2>&1 ||
  status=$?
grep -q 'Unable to load sky bitmap' "$work/broken.out" || fail "the start-up failure's line: $(cat "$work/broken.out")"
[ "$status" = 1 ] || fail "a start-up failure should end with status 1, not $status"
# Nobody reading standard output: the same line in a message box.
(cd "$work/elsewhere" && exec env "${game_env[@]}" "$wine" "$broken/brinehop.exe") >/dev/null 2>&1 &
game_pid=$!
# The game's own window (640x480) is open already, under the same name: the
# box is the smaller one.
message_box() {
  local candidate geometry
  for candidate in $(xdotool search --onlyvisible --name '^Brinehop$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$candidate" 2>/dev/null | sed -n 's/^ *Geometry: //p')
    [ -n "$geometry" ] && [ "$geometry" != 640x480 ] && { echo "$candidate $geometry"; return 0; }
  done
  return 1
}
box=
deadline=$((SECONDS + 120))
while [ -z "$box" ] && ((SECONDS < deadline)) && kill -0 "$game_pid" 2>/dev/null; do
  box=$(message_box) || true
  sleep 0.2
done
[ -n "$box" ] || fail "no message box for the start-up failure"
read -r window box_geometry <<<"$box"
press Return
wait_game 60
[ "$game_status" = 1 ] || fail "after its message box the game should end with status 1, not $game_status"
echo "start-up failure: its line on standard output, and a message box ($box_geometry) when nothing reads it"
echo "window under wine: ok"
