#!/usr/bin/env bash
# --replay FILE in a real window under a window manager (openbox): a recorded
# game plays at its own pace to its end and the game ends with 0, with a
# "Replay" mark in the corner and no line of keys under the title; the keys of
# the game (RETURN, the arrows, h, n, y, SPACE) do nothing to it, for it still
# ends as recorded; F11 switches it full screen and back; p holds it still and
# plays it on, and it still ends as recorded; m silences it; ESC, q and the
# window's close button each end it at once with 0.
set -euo pipefail
exe=$1 run_dir=$2 build_dir=$3
. "$(dirname "$0")/lib/window.bash"
. "$(dirname "$0")/lib/disk_audio.bash"
replays=$(cd "$(dirname "$0")/../replays" && pwd)
work=$(mktemp -d)
trap 'stop_display; [ -z "${wm_pid:-}" ] || kill "$wm_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

for tool in openbox xwininfo xprop sox; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/install-deps.sh test)"; exit 77; }
done

xvfb_screen=1024x768x24 start_display
start_openbox

# Pictures of the game's window: the Replay mark; a level's HUD strip.
marked() { (( $(mark_pixels "$1") >= 40 )); }
in_level() { is_teal "$1" 638 2; }
# The level moved on from the picture $2: as checked below.
moved_from() {
  local moved
  moved=$(compare -metric AE "$2" "$1" null: 2>&1) || true
  (( ${moved%% *} > 200 ))
}

# The title, the high scores and two quit levels, about 14 s of play; the
# player's keys pressed meanwhile are not the recording's.
game_log="$work/whole.log" start_game --replay "$replays/quit_title_scores.rep"
xdotool windowactivate --sync "$window" 2>/dev/null || true
# Its title, held still at once with p (the recorded title lasts a second and a
# half; a loaded machine may take longer to picture it): the mark, and under
# the panel no line of keys. Where p came too late and holds another screen,
# the replay plays on to its title again (after the high scores) and that is
# pictured.
read -r title_w title_h < <(identify -format '%w %h\n' "$run_dir/data/images/title.png")
title_shown() {
  marked "$1" && ! in_level "$1" &&
    close_colour "$(pixel "$1" $((320 - title_w / 2 + 1)) $((240 - title_h / 2 + 1)))" "16 144 144" 18
}
tap p
wait_passes 13
wait_until 30 shot_where "$work/title.png" marked || true
held=yes
if ! title_shown "$work/title.png"; then
  echo "p came after the replay's first title on this loaded machine; its title is looked for again"
  tap p
  held=
  wait_until 60 shot_where "$work/title.png" title_shown ||
    fail "the replay's title was not seen (the picture: $(keep_picture "$work/title.png"))"
fi
read -r band_white _ < <(edged_white_pixels "$work/title.png" "640x40+0+$((240 + title_h / 2 + 4))")
(( band_white < 30 )) || fail "a line of keys under the replay's title ($band_white white pixels)"
[ -z "$held" ] || tap p
for key in Return Left Right Up Down space h n y; do
  tap "$key"
  sleep 0.2
done
# Classic SDL 1.2.15 goes full screen by changing the X server's video mode,
# which Xvfb cannot do: its window stays 640x480 (so full_screen.sh runs on
# sdl12-compat only).
if [ "${BRINEHOP_SDL:-}" != classic ]; then
  press F11
  wait_size 1024x768 || fail "F11 should switch the replay full screen, the window is $(size)"
  wait_passes 25
  press F11
  wait_size 640x480 || fail "F11 again should give the 640x480 window back, not $(size)"
fi
wait_game 120
[ "$game_status" = 0 ] || fail "a replay shown to its end should end with 0, got $game_status: $(cat "$work/whole.log")"
[ ! -s "$work/whole.log" ] || fail "a replay shown to its end should say nothing, it said: $(cat "$work/whole.log")"

# A won level, heard through SDL's disk driver: m taken 2 s in silences it;
# then p holds the picture still with "Paused" over it, p again plays it on,
# and it ends as recorded.
raw=$work/paused.raw
started=$(date +%s.%N)
SDL_DISKAUDIOFILE=$raw GAME_AUDIO=disk game_log="$work/paused.log" start_game --replay "$replays/won_level_next_close.rep"
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_passes 50
mute_at=$(stat -c %s "$raw")
tap m
wait_passes 2  # the game has seen m
muted_at=$(stat -c %s "$raw")
wait_passes 62
quiet_to=$(stat -c %s "$raw")
tap p
wait_passes 13
shot "$work/paused.png"
wait_passes 38
shot "$work/paused-later.png"
is_teal "$work/paused.png" 638 2 || fail "the replay's level should show as it pauses"
(( $(mark_pixels "$work/paused.png") >= 40 )) || fail "no Replay mark in the replay's level"
held=$(compare -metric AE "$work/paused.png" "$work/paused-later.png" null: 2>&1) || true
[ "$held" = 0 ] || fail "p should hold the replay still: $held pixels changed in 1.5 s"
tap p
wait_until 30 shot_where "$work/resumed.png" moved_from "$work/paused-later.png" || true
moved=$(compare -metric AE "$work/paused-later.png" "$work/resumed.png" null: 2>&1) || true
(( ${moved%% *} > 200 )) || fail "p again should play the replay on: $moved pixels changed"
wait_game 120
[ "$game_status" = 0 ] || fail "a replay paused and played on should end as recorded with 0, got $game_status: $(cat "$work/paused.log")"
# SDL's disk driver says it writes a file; the game itself says nothing.
said=$(grep -v -e 'SDL disk' -e 'Writing to file' -e '^ *$' "$work/paused.log" || true)
[ -z "$said" ] || fail "a replay paused and played on should say nothing, it said: $said"
elapsed=$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
rate=$(disk_audio_rate "$(stat -c %s "$raw")" "$elapsed")
read -r heard_rms _ < <(disk_audio_slice "$raw" "$rate" $((rate / 2 * 4)) "$mute_at")
read -r muted_rms muted_peak < <(disk_audio_slice "$raw" "$rate" $((muted_at + rate * 15 / 10 * 4)) "$quiet_to")
echo "replay sound: RMS $heard_rms before m, peak $muted_peak after it ($rate Hz)"
awk -v r="$heard_rms" 'BEGIN { exit !(r > 0.002) }' || fail "no sound in the replay before m: RMS $heard_rms"
awk -v p="$muted_peak" 'BEGIN { exit !(p < 0.00003) }' || fail "m should silence the replay: peak $muted_peak"

# A won level: stopped mid-level by ESC, by q and by the close button.
for stop in Escape q close; do
  game_log="$work/$stop.log" start_game --replay "$replays/won_level_next_close.rep"
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  wait_passes 75
  wait_until 30 shot_where "$work/$stop.png" in_level || true
  is_teal "$work/$stop.png" 638 2 || fail "3 s into the replay a level should show (its HUD)"
  # At once: within the 3 s of the game's own passes (75) it was given before.
  sent=$(flips)
  if [ "$stop" = close ]; then "$build_dir/send_close_request" "$window"; else tap "$stop"; fi
  wait_game 60
  passes=$(($(flips) - sent))
  [ "$game_status" = 0 ] && ((passes <= 75)) ||
    fail "$stop should end the replay at once with 0, got $game_status after $passes passes"
done
echo "replay window: ok"
