# Helpers for recordings of the game made through SDL's disk audio driver.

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
