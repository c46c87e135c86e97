#!/usr/bin/env bash
# 'm' on the real game, heard through SDL's disk driver, which writes what the
# mixer plays into a raw file: the title's music sounds; after 'm' the title
# and then a level (its music and the splash of the penguin's first dive) are
# silent; a second 'm', in the level, brings the music back at once.
#   bash mute.sh <brinehop-exe> <run-dir> <build-dir>
set -euo pipefail
exe=$1 run_dir=$2
. "$(dirname "$0")/lib/window.bash"
. "$(dirname "$0")/lib/disk_audio.bash"
for tool in sox awk xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (tools/install-deps.sh test)"; exit 77; }
done
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

raw=$work/game.raw
export SDL_DISKAUDIOFILE=$raw
start_display
started=$(date +%s.%N)
GAME_AUDIO=disk game_log="$work/game.log" start_game

# The bytes written so far. Taken just before a key goes down, all of them
# were mixed before the game could see the key (taken after, a script held up
# between the two could count sound the game made once it had seen the key);
# taken once the game has made two passes after the key (wait_passes), the
# game has acted on it, however loaded the machine, and only what the mixer
# had mixed by then is still to come.
written() { stat -c %s "$raw"; }
key_down_at() {  # variable key
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  printf -v "$1" %s "$(written)"
  xdotool keydown "$2"
  sleep 0.2
  xdotool keyup "$2"
}
acted_at() {  # variable
  wait_passes 2
  printf -v "$1" %s "$(written)"
}

wait_passes 62  # the title's music has faded in
key_down_at mute_at m
acted_at muted_at
press Return
wait_passes 62  # 2.5 s of the game's time: the level starts, the penguin dives in
key_down_at unmute_at m
acted_at unmuted_at
wait_passes 62
end_at=$(written)
elapsed=$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
kill -0 "$game_pid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"

# The game's mixer runs at 22050 Hz, but the SDL 2 device under sdl12-compat
# may run at another rate and resample; tell it from the bytes per second.
rate=$(disk_audio_rate "$end_at" "$elapsed")
frame=4 # 16-bit stereo
settle=$((rate * 15 / 10 * frame))  # 1.5 s of sound for what the mixer and the driver hold to pass

slice() { disk_audio_slice "$raw" "$rate" "$1" "$2"; }

read -r before_rms _ < <(slice $((rate * 15 / 10 * frame)) "$mute_at")
read -r muted_rms muted_peak < <(slice $((muted_at + settle)) "$unmute_at")
read -r after_rms _ < <(slice $((unmuted_at + settle)) "$end_at")
printf 'RMS: title %s, muted (title and level) %s with peak %s, unmuted in the level %s (%s Hz)\n' \
  "$before_rms" "$muted_rms" "$muted_peak" "$after_rms" "$rate"

awk -v r="$before_rms" 'BEGIN { exit !(r > 0.002) }' || fail "no music on the title before 'm': RMS $before_rms"
# One step of 16-bit audio is 0.00003: muted means no sample off zero.
awk -v p="$muted_peak" 'BEGIN { exit !(p < 0.00003) }' ||
  fail "sound after 'm': peak $muted_peak, RMS $muted_rms"
awk -v r="$after_rms" 'BEGIN { exit !(r > 0.002) }' || fail "still silent after a second 'm': RMS $after_rms"
echo "mute: ok"
