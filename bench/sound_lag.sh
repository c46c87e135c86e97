#!/usr/bin/env bash
# How long an effect the game asks for takes to be played by the sound server,
# how many are never played, and how often the game's stream runs dry at the
# server, in a real window under Xvfb on both SDL 1.2 libraries
# (bench/setups.bash: sdl12-compat and classic SDL 1.2.15; not the OpenGL
# path, which changes nothing in the sound).
#
# The game plays a recorded game with --replay (the title's demo by default:
# three levels of swimming, leaping and eating, so the same splashes, gulps
# and burps at the same moments of play in every run) on a PulseAudio server
# of the script's own: a null sink (44100 Hz, stereo) whose monitor
# bench/sink_recorder.cpp records from before the game starts to after it
# ends, calibrated with clicks written by a plain client of the same server.
# bench/sound_lag_probe.cpp, preloaded into the game, notes every
# Mix_PlayChannelTimed on the recorder's clock, and sound_lag_match finds each
# effect in the recording:
#
# - lag: from the game's Mix_PlayChannelTimed to the moment the sink played
#   the effect's first sample;
# - lost: effects the game asked for that the sink never played; weak: those
#   found only cut up by the stream's running dry, left out of the lag;
# - underruns: the times the game's stream ran dry at the server, from the
#   server's own log ("underrun of" lines, one for each time it ran dry);
# - held: how much the server holds for the stream (pactl's buffer latency
#   plus sink latency, read once in each run, the median of the runs);
# - hung: runs whose game did not end within 240 s (killed).
#
#   bench/sound_lag.sh [--settings "S..."] [--rounds N] [--busy N] [--replay FILE]
#                      [--library compat|classic]
#
# A setting is "game" (the game as it is) or BUFFER[/MS]: the probe opens the
# mixer with a buffer of BUFFER frames instead of the game's, and with
# PULSE_LATENCY_MSEC=MS, or with none for "-" (BUFFER alone leaves the
# variable as the game sets it). Every round runs each setting once on each
# library, quiet and then beside --busy N busy loops at normal priority (2 by
# default; 0 leaves the busy runs out), the settings taking turns so that they
# share the machine's background. Defaults: --settings "game", --rounds 1.
# --library measures on that library alone.
#
# It needs pulseaudio and pulseaudio-utils (pactl), and libpulse-dev to build
# the recorder (tools/install-deps.sh bench installs them), besides what the
# window scripts need (tools/install-deps.sh test); without them it says so
# and ends with status 77. The server it starts is its own (its socket in a
# temporary folder): a desktop's sound server is left alone. It prints medians and 10th and 90th percentiles by
# nearest rank, in ms. SOUND_LAG_KEEP=FOLDER keeps each run's recording, the
# probe's marks and what was found in them. Nothing here is a test.
set -euo pipefail
cd "$(dirname "$0")/.."
settings="game" rounds=1 busy=2 replay=data/demo.rep library=
while (($#)); do
  case $1 in
    --settings) settings=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --busy) busy=$2; shift 2 ;;
    --replay) replay=$2; shift 2 ;;
    --library) library=$2; shift 2 ;;
    *) echo "usage: $0 [--settings \"S...\"] [--rounds N] [--busy N] [--replay FILE] [--library compat|classic]" >&2; exit 2 ;;
  esac
done
for tool in pulseaudio pactl; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: no $tool here (tools/install-deps.sh bench installs pulseaudio and pulseaudio-utils)"; exit 77; }
done
build=${BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target brinehop sound_lag_probe sound_lag_match -j2 >/dev/null
cmake --build "$build" --target sink_recorder -j2 >/dev/null 2>&1 ||
  { echo "SKIP: the recorder was not built (it needs libpulse-dev: tools/install-deps.sh bench)"; exit 77; }
probe=$PWD/$build/bench/libsound_lag_probe.so
recorder=$PWD/$build/bench/sink_recorder
matcher=$PWD/$build/bench/sound_lag_match

run_dir=$PWD/$build/run exe=$PWD/$build/run/brinehop
. tests/scripts/lib/window.bash
work=$(mktemp -d)
busy_pids=() pulse_pid=
stop_busy() {
  local pid
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy_pids=()
}
stop_pulse() {
  [ -n "$pulse_pid" ] || return 0
  kill "$pulse_pid" 2>/dev/null || true
  wait "$pulse_pid" 2>/dev/null || true
  pulse_pid=
}
trap 'stop_busy; stop_pulse; stop_display; rm -rf "$work"' EXIT
start_display
. bench/setups.bash
choose_setups "$PWD/$build"
measured=()
for setup in "${setups[@]}"; do
  [ "$setup" = compat-opengl ] && continue
  [ -z "$library" ] || [ "$setup" = "$library" ] || continue
  measured+=("$setup")
done

# The private server: a null sink, a socket of its own, no autospawn, and
# every message in its log. Started as a desktop's would be (real-time
# priority where it may have it).
pulse=$work/pulse
mkdir -p "$pulse/runtime" "$pulse/state"
cat >"$pulse/default.pa" <<EOF
load-module module-null-sink sink_name=bench rate=44100 channels=2
load-module module-native-protocol-unix socket=$pulse/native auth-anonymous=1
set-default-sink bench
EOF
echo "autospawn = no" >"$pulse/client.conf"
export PULSE_SERVER=unix:$pulse/native PULSE_CLIENTCONFIG=$pulse/client.conf
export PULSE_RUNTIME_PATH=$pulse/runtime PULSE_STATE_PATH=$pulse/state
PULSE_LATENCY_MSEC= pulseaudio -n -F "$pulse/default.pa" --daemonize=no --exit-idle-time=-1 \
  --use-pid-file=no --log-level=debug --log-target="file:$pulse/log" 2>"$pulse/stderr" &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "the sound server did not start: $(cat "$pulse/stderr")" >&2; exit 1; }
unset PULSE_LATENCY_MSEC

# "count median p10 p90" of the numbers in file $1.
stats() {
  sort -g "$1" | awk '
    { v[NR] = $1 }
    function rank(p,   r) { r = int(p * NR); if (r < p * NR) r++; if (r < 1) r = 1; return r }
    END {
      if (NR == 0) { print "0 - - -"; exit }
      printf "%d %.0f %.0f %.0f\n", NR, v[rank(0.5)], v[rank(0.1)], v[rank(0.9)]
    }'
}

# One run of the replay in setup $1 with setting $2; appends its figures to
# $work/$3.{lag,lost,underruns,held,granted,restarts}.
one_run() {
  local setup=$1 setting=$2 out=$3 driver=pulseaudio log_from
  [ "$setup" = classic ] && driver=pulse
  local bench_env=()
  case $setting in
    game) ;;
    */-) bench_env=(BRINEHOP_BENCH_BUFFER="${setting%/*}" BRINEHOP_BENCH_PULSE_LATENCY=unset) ;;
    */*) bench_env=(BRINEHOP_BENCH_BUFFER="${setting%/*}" BRINEHOP_BENCH_PULSE_LATENCY="${setting#*/}") ;;
    *) bench_env=(BRINEHOP_BENCH_BUFFER="$setting") ;;
  esac
  rm -f "$work/rec".* "$work/probe" "$work/ready"
  "$recorder" bench "$work/rec" >"$work/ready" 2>"$work/rec.log" &
  local recorder_pid=$!
  for _ in $(seq 100); do grep -q ready "$work/ready" 2>/dev/null && break; sleep 0.1; done
  grep -q ready "$work/ready" || { echo "the recorder did not start: $(cat "$work/rec.log")" >&2; exit 1; }
  log_from=$(stat -c %s "$pulse/log")
  (cd "$run_dir" && use_setup "$setup" && export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=$driver \
    LD_PRELOAD="$probe" BRINEHOP_PROBE_FILE="$work/probe" "${bench_env[@]}" $(game_library_env) &&
    exec "$exe" --replay "$replay") >"$work/game.log" 2>&1 &
  game_pid=$!
  wait_for_window || { echo "no window: $(cat "$work/game.log")" >&2; exit 1; }
  (use_setup "$setup" && check_sdl_library "$game_pid")
  sleep 5
  # What the server holds for the game's stream: its buffer and the sink's.
  pactl list sink-inputs | awk '
    /^Sink Input/ { b = s = -1 }
    /Buffer Latency:/ { b = $3 }
    /Sink Latency:/ { s = $3 }
    /application.process.id = "'"$game_pid"'"/ { if (b >= 0) printf "%.1f\n", (b + s) / 1000 }' >>"$work/$out.held"
  wait_game 240
  if [ "$game_status" = timeout ]; then
    # A game whose sound hangs it (at its exit, waiting for the audio
    # thread): counted, ended, and its figures kept.
    echo "  $(setup_label "$setup"), $setting, $load: the game did not end within 240 s; killed" >&2
    kill -KILL "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    echo 1 >>"$work/$out.hung"
    # Killed, the probe wrote nothing: no figures from this run.
    kill -TERM "$recorder_pid"
    wait "$recorder_pid" || true
    return 0
  else
    [ "$game_status" = 0 ] || { echo "the replay ended with $game_status: $(cat "$work/game.log")" >&2; exit 1; }
  fi
  game_pid=
  sleep 1.5  # the last effect's tail, and a second for the latest start
  kill -TERM "$recorder_pid"
  wait "$recorder_pid" || { echo "the recorder failed: $(cat "$work/rec.log")" >&2; exit 1; }
  tail -c +"$((log_from + 1))" "$pulse/log" | grep 'underrun of' | grep -vc "of 'click'" >>"$work/$out.underruns" || true
  awk '$1 == "open" { print $3 " at " $4 " Hz, PULSE_LATENCY_MSEC " $5 }' "$work/probe" >>"$work/$out.granted"
  "$matcher" "$work/rec" "$work/probe" "$run_dir/data/sounds" >"$work/match"
  if [ -n "${SOUND_LAG_KEEP:-}" ]; then
    local kept=$SOUND_LAG_KEEP/$out-$(date +%H%M%S)
    mkdir -p "$kept" && cp "$work/rec".* "$work/probe" "$work/match" "$kept/"
  fi
  awk '$1 == "heard" && $4 != "weak" { print $3 }' "$work/match" >>"$work/$out.lag"
  awk '$1 == "heard" && $4 == "weak"' "$work/match" | wc -l >>"$work/$out.weak"
  awk '$1 == "lost"' "$work/match" | wc -l >>"$work/$out.lost"
  awk '$1 == "heard" || $1 == "lost"' "$work/match" | wc -l >>"$work/$out.asked"
  awk '$1 == "restarts" { print $2 }' "$work/match" >>"$work/$out.restarts"
  echo "  $(setup_label "$setup"), $setting, $load: $(awk '$1 == "heard"' "$work/match" | wc -l) heard," \
    "$(awk '$1 == "lost"' "$work/match" | wc -l) lost, $(tail -n 1 "$work/$out.underruns") underruns," \
    "held $(tail -n 1 "$work/$out.held") ms, median lag $(stats <(awk '$1 == "heard" && $4 != "weak" { print $3 }' "$work/match") | cut -d' ' -f2) ms," \
    "clicks $(sed -n 's/^clicks //p' "$work/rec.clock") ms; load $(cut -d' ' -f1 /proc/loadavg)" >&2
}

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$(pulseaudio --version), replay $replay, settings: $settings; busy loops: $busy"
loads=(quiet)
((busy > 0)) && loads+=(busy)
for round in $(seq "$rounds"); do
  for load in "${loads[@]}"; do
    if [ "$load" = busy ]; then
      for _ in $(seq "$busy"); do ( while :; do :; done ) & busy_pids+=($!); done
    fi
    for setup in "${measured[@]}"; do
      for setting in $settings; do
        one_run "$setup" "$setting" "$load-$setup-${setting//\//_}" </dev/null
      done
    done
    stop_busy
  done
done

echo "lag from Mix_PlayChannelTimed to the sink, ms: median (p10-p90); $rounds round(s) of $replay"
printf '%-15s %-10s %-6s %-22s %7s %5s %5s %9s %7s %4s %s\n' library setting load "lag: median (p10-p90)" \
  effects weak lost underruns "held ms" hung "granted"
for load in "${loads[@]}"; do
  for setup in "${measured[@]}"; do
    for setting in $settings; do
      base=$work/$load-$setup-${setting//\//_}
      read -r _ med p10 p90 < <(stats "$base.lag")
      touch "$base".{lag,asked,lost,weak,underruns,held,granted,hung}
      printf '%-15s %-10s %-6s %-22s %7s %5s %5s %9s %7s %4s %s\n' "$(setup_label "$setup")" "$setting" "$load" \
        "$med ($p10-$p90)" "$(awk '{ s += $1 } END { print s }' "$base.asked")" \
        "$(awk '{ s += $1 } END { print s }' "$base.weak")" \
        "$(awk '{ s += $1 } END { print s }' "$base.lost")" \
        "$(awk '{ s += $1 } END { print s }' "$base.underruns")" \
        "$(sort -g "$base.held" | awk '{ v[NR] = $1 } END { if (NR) printf "%s", v[int((NR + 1) / 2)]; else printf "-" }')" \
        "$(awk '{ s += $1 } END { print s + 0 }' "$base.hung")" \
        "$(sort -u "$base.granted" | paste -sd ';')"
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
