#!/usr/bin/env bash
# Checks the generated music and sound effects with readers we did not write
# (openmpt123 and sox), and the gulp's rising bubble; then records what the
# built game itself plays on its title screen, weighs its music against a
# gulp, and quits it with 'q' to run the audio shut-down.
#   bash sounds.sh <brinehop-exe> <run-dir> <build-dir>
set -euo pipefail
. "$(dirname "$0")/lib/disk_audio.bash"

exe=$(realpath "$1")
run_dir=$(realpath "$2")
build_dir=$(realpath "$3")
sounds=$run_dir/data/sounds

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in openmpt123 sox soxi xvfb-run xdotool awk; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh installs it)"
done
[[ -x $exe ]] || fail "no game executable at $exe"
for name in music.it burp.wav gulp.wav splash.wav; do
    [[ -s $sounds/$name ]] || fail "$sounds/$name is missing or empty"
done

work=$(mktemp -d "$build_dir/sounds-check.XXXXXX")
game_pid=
cleanup() {
    [[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# "length rms peak mean" of a sound: measure <sox input...> [-- <sox effects...>]
measure() {
    local input=()
    while [[ $# -gt 0 && $1 != -- ]]; do
        input+=("$1")
        shift
    done
    [[ $# -gt 0 ]] && shift
    sox "${input[@]}" -n "$@" stat 2>&1 | awk -F: '
        /^Length \(seconds\)/ { length_s = $2 + 0 }
        /^Maximum amplitude/  { high = $2 + 0 }
        /^Minimum amplitude/  { low = $2 + 0 }
        /^RMS +amplitude/     { rms = $2 + 0 }
        /^Mean +amplitude/    { mean = $2 + 0 }
        END {
            if (length_s == "") exit 1
            peak = (high > -low ? high : -low) + 0
            printf "%.3f %.4f %.4f %.5f\n", length_s, rms, peak, mean
        }' || fail "sox could not read: ${input[*]} $*"
}

# Fails unless the sound is loud enough and never reaches full scale.
check_level() {  # label rms peak rms_floor
    awk -v rms="$2" -v floor="$4" 'BEGIN { exit !(rms > floor) }' ||
        fail "$1 is silent or nearly so: RMS $2, wanted above $4"
    awk -v peak="$3" 'BEGIN { exit !(peak < 0.999) }' ||
        fail "$1 clips: peak $3 reaches full scale"
}

report() {  # label length rms peak
    printf '%-34s length %7.3f s   RMS %.4f   peak %.4f\n' "$1" "$2" "$3" "$4"
}

# ---------------------------------------------------------------- effects
for name in burp gulp splash; do
    file=$sounds/$name.wav
    [[ $(soxi -t "$file") == wav ]] || fail "$name.wav is not a WAV file"
    [[ $(soxi -e "$file") == "Signed Integer PCM" ]] || fail "$name.wav is not signed PCM"
    [[ $(soxi -b "$file") == 16 ]] || fail "$name.wav is not 16-bit"
    [[ $(soxi -r "$file") == 22050 ]] || fail "$name.wav is not 22050 Hz"
    channels=$(soxi -c "$file")
    [[ $channels == 1 || $channels == 2 ]] || fail "$name.wav has $channels channels"

    m=$(measure "$file")
    read -r length rms peak mean <<<"$m"
    report "$name.wav" "$length" "$rms" "$peak"
    check_level "$name.wav" "$rms" "$peak" 0.02
    awk -v l="$length" 'BEGIN { exit !(l >= 0.2 && l <= 0.8) }' ||
        fail "$name.wav lasts $length s, wanted 0.2 to 0.8 s"
    awk -v m="$mean" 'BEGIN { exit !(m < 0.002 && m > -0.002) }' ||
        fail "$name.wav has a DC offset: mean $mean"
    # No click: the sound rises from silence and fades back to it.
    m=$(measure "$file" -- trim 0 0.0005)
    read -r _ _ head_peak _ <<<"$m"
    m=$(measure "$file" -- reverse trim 0 0.002)
    read -r _ _ tail_peak _ <<<"$m"
    awk -v a="$head_peak" -v b="$tail_peak" 'BEGIN { exit !(a < 0.05 && b < 0.01) }' ||
        fail "$name.wav starts or ends abruptly: peak $head_peak in its first 0.5 ms, $tail_peak in its last 2 ms"
    m=$(measure "$file" -- trim 0 1s)
    read -r _ _ first _ <<<"$m"
    m=$(measure "$file" -- reverse trim 0 1s)
    read -r _ _ last _ <<<"$m"
    awk -v a="$first" -v b="$last" 'BEGIN { exit !(a < 0.002 && b < 0.002) }' ||
        fail "$name.wav does not start and end at silence: first sample $first, last sample $last"
done

# The gulp: after the swallow (its first 50 ms) a bubble whose pitch climbs
# from every 10 ms to the next for as long as it sounds (within 30 dB of its
# loudest), and that is gone (30 dB down) within 150 ms. A bubble that holds
# one pitch while it rings out is a "boop", not a gulp.
gulp_track=$(sox "$sounds/gulp.wav" -t dat - | awk '
    /^;/ { next }
    { x[n++] = $2 }
    END {
        rate = 22050; width = int(0.012 * rate); hop = int(0.010 * rate); pi = atan2(0, -1)
        for (start = int(0.05 * rate); start + width <= n; start += hop) {
            power = 0; best = 0; pitch = 0
            for (i = 0; i < width; i++) power += x[start + i]^2
            for (f = 100; f <= 3000; f += 10) {
                c = 0; s = 0
                for (i = 0; i < width; i++) {
                    v = x[start + i] * (0.5 - 0.5 * cos(2 * pi * i / (width - 1)))
                    c += v * cos(2 * pi * f * i / rate); s += v * sin(2 * pi * f * i / rate)
                }
                if (c * c + s * s > best) { best = c * c + s * s; pitch = f }
            }
            level = power > 0 ? 10 * log(power / width) / log(10) : -200
            printf "%d %d %.1f\n", start * 1000 / rate, pitch, level
        }
    }')
awk '
    { t[NR] = $1; f[NR] = $2; db[NR] = $3; if (NR == 1 || $3 > db[top]) top = NR }
    END {
        for (i = top + 1; i <= NR && db[i] > db[top] - 30; i++)
            if (f[i] <= f[i - 1]) { printf "the bubble stops rising at %d ms (%d Hz, then %d Hz)\n", t[i], f[i - 1], f[i]; exit 1 }
        last = i > NR ? NR : i
        if (i > NR || t[i] - t[top] > 150) { printf "the bubble still sounds %d ms after its loudest\n", t[last] - t[top]; exit 1 }
        printf "gulp: the bubble rises from %d Hz to %d Hz and is gone %d ms after its loudest\n", f[top], f[i - 1], t[i] - t[top]
    }' <<<"$gulp_track" || fail "gulp.wav: $(awk '{ print $1 " ms " $2 " Hz " $3 " dB" }' <<<"$gulp_track" | tr '\n' ';')"
m=$(measure "$sounds/gulp.wav")
read -r _ gulp_rms _ _ <<<"$m"

# ---------------------------------------------------------------- music
info=$(openmpt123 --info "$sounds/music.it" 2>&1) || fail "openmpt123 cannot read music.it: $info"
grep -q '^Type\.*: it ' <<<"$info" || fail "openmpt123 does not see an Impulse Tracker module: $info"
render_log=$(openmpt123 --batch --samplerate 22050 --output "$work/music.wav" --force \
    "$sounds/music.it" 2>&1) || fail "openmpt123 could not render music.it"
if grep -qi warning <<<"$render_log"; then
    fail "openmpt123 warned about music.it: $(grep -i warning <<<"$render_log" | head -5)"
fi
m=$(measure "$work/music.wav")
read -r length rms peak _ <<<"$m"
report "music.it (openmpt123 render)" "$length" "$rms" "$peak"
check_level "music.it render" "$rms" "$peak" 0.02
awk -v l="$length" 'BEGIN { exit !(l >= 30) }' || fail "music.it lasts only $length s, wanted 30 s or more"
# The loop joins without a gap: the music sounds right up to its end and
# from its very start.
m=$(measure "$work/music.wav" -- trim 0 0.1)
read -r _ head_rms _ _ <<<"$m"
m=$(measure "$work/music.wav" -- reverse trim 0 0.1)
read -r _ tail_rms _ _ <<<"$m"
awk -v a="$head_rms" -v b="$tail_rms" 'BEGIN { exit !(a > 0.01 && b > 0.01) }' ||
    fail "music.it has a silent gap at its loop point: RMS $head_rms at the start, $tail_rms at the end"

# ---------------------------------------------------------------- the game
# SDL's disk driver writes what the mixer plays into a raw file. Without its
# signal handlers SDL lets SIGTERM end the game.
raw=$work/game.raw
start=$(date +%s.%N)
(cd "$run_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" \
    SDL_NO_SIGNAL_HANDLERS=1 exec "$exe" >"$work/game.out" 2>"$work/game.err") &
game_pid=$!
sleep 4
kill -0 "$game_pid" 2>/dev/null ||
    fail "the game ended on its own within 4 s: $(cat "$work/game.out" "$work/game.err")"
kill -TERM "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=
elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
[[ -s $raw ]] || fail "the game wrote no audio to $raw"
# The game's mixer runs at 22050 Hz, but the SDL 2 device under sdl12-compat
# may run at another rate and resample; tell it from the bytes per second.
bytes=$(stat -c %s "$raw")
rate=$(disk_audio_rate "$bytes" "$elapsed")
raw_format=(-t raw -r "$rate" -e signed -b 16 -c 2)
m=$(measure "${raw_format[@]}" "$raw")
read -r length rms peak _ <<<"$m"
report "game title screen ($rate Hz device)" "$length" "$rms" "$peak"
check_level "the game's output" "$rms" "$peak" 0.002
# The title starts the music with a one-second fade-in.
m=$(measure "${raw_format[@]}" "$raw" -- trim 0 0.3)
read -r _ early_rms _ _ <<<"$m"
m=$(measure "${raw_format[@]}" "$raw" -- trim 1.5 2)
read -r _ later_rms _ _ <<<"$m"
awk -v a="$early_rms" -v b="$later_rms" 'BEGIN { exit !(a < 0.5 * b) }' ||
    fail "no fade-in: RMS $early_rms in the first 0.3 s against $later_rms after 1.5 s"
# The music carries under the effects: a gulp, played at half volume by the
# game, stands at most 11 dB above the music the game plays once faded in.
m=$(measure "${raw_format[@]}" "$raw" -- trim 1.5)
read -r _ music_rms _ _ <<<"$m"
above=$(awk -v g="$gulp_rms" -v m="$music_rms" 'BEGIN { printf "%.1f", 20 * log(g / 2 / m) / log(10) }')
echo "a gulp in play stands $above dB above the music (RMS $music_rms)"
awk -v d="$above" 'BEGIN { exit !(d <= 11) }' ||
    fail "the music vanishes under the effects: a gulp in play is $above dB above it"

# Quitting from the title with 'q' shuts the audio down and ends with 0.
cat >"$work/quit.sh" <<'EOF'
exe=$1
"$exe" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    window=$(xdotool search --name Brinehop 2>/dev/null | head -1)
    [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { kill -KILL $pid; echo "no window"; exit 3; }
sleep 1.5  # let the music start
xdotool keydown q
sleep 0.3
xdotool keyup q
for _ in $(seq 1 100); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
    kill -KILL $pid
    echo "still running after 'q'"
    exit 3
fi
wait $pid
EOF
set +e
quit_log=$(cd "$run_dir" && SDL_AUDIODRIVER=dummy timeout -k 5 60 xvfb-run -a -s "-screen 0 800x600x24 -noreset" bash "$work/quit.sh" "$exe" 2>&1)
status=$?
set -e
[[ $status == 0 ]] || fail "quitting with 'q' ended with status $status: $quit_log"
echo "'q' on the title screen quits with status 0"
echo "sounds: all checks passed"
