# Helpers for recordings of the game made through SDL's disk audio driver.

# SDL 2's disk driver (under sdl12-compat) sleeps for as long as each buffer it
# writes lasts, and so keeps pace with the game; classic SDL 1.2's sleeps
# SDL_DISKAUDIODELAY ms after each, 150 by default, whatever the buffer's
# length: a third of the game's pace with its 1024 frames at 22050 Hz (46 ms,
# src/audio/audio.cpp). Given 40 ms it runs a little ahead, as it did with the
# 4096 frames of old.
if [ -n "${GAME_LIBRARY_PATH:-}" ] && [ -z "${SDL_DISKAUDIODELAY:-}" ]; then
  export SDL_DISKAUDIODELAY=40
fi

# The rate of a raw 16-bit stereo recording of SDL's disk audio driver that
# holds $1 bytes after $2 seconds: the game's mixer runs at 22050 Hz, but the
# SDL 2 device under sdl12-compat may run at another rate and resample.
disk_audio_rate() {
  awk -v b="$1" -v t="$2" 'BEGIN {
    r = b / 4 / t; best = 22050
    n = split("22050 44100 48000", rates, " ")
    for (i = 1; i <= n; i++) {
        d = log(r / rates[i]); if (d < 0) d = -d
        e = log(r / best); if (e < 0) e = -e
        if (d < e) best = rates[i]
    }
    print best }'
}

# "rms peak" of the bytes from $3 to $4 of the raw 16-bit stereo recording $1
# at $2 Hz; fails the script on a slice of under half a second.
disk_audio_slice() {
  local raw=$1 rate=$2 from=$(($3 / 4)) to=$(($4 / 4))
  ((to - from > rate / 2)) || fail "a slice of under half a second ($from to $to frames at $rate Hz)"
  sox -t raw -r "$rate" -e signed -b 16 -c 2 "$raw" -n trim "${from}s" "$((to - from))s" stat 2>&1 | awk -F: '
    /^Maximum amplitude/ { high = $2 + 0 }
    /^Minimum amplitude/ { low = $2 + 0 }
    /^RMS +amplitude/    { rms = $2 + 0 }
    END { if (rms == "") exit 1; printf "%.5f %.5f\n", rms, (high > -low ? high : -low) + 0 }' ||
    fail "sox could not read the slice $from to $to"
}
