#!/usr/bin/env bash
# The arm64 game's CPU under qemu-aarch64 beside the amd64 build's, in the
# same Xvfb: each, without the title's demo, plays a level for `seconds` (UP
# held, LEFT, SPACE, RIGHT, and 'y' at a prompt) on SDL's dummy audio driver,
# its last picture kept as build/release/arm64-cpu-NAME-ROUND.png to see that
# a level was measured (bench/level_cpu.bash); and each verifies every
# recording of tests/replays (`--verify`, level play alone, as fast as it
# can). The arm64 game is the package tools/release.sh arm64 made, installed
# with apt into a clean arm64 Debian 12 made for the purpose (debootstrap; its
# programs run by the kernel through qemu-aarch64-static), removed at the end.
# Shares are user + system time over wall time, of the game's process (all
# its threads; under qemu the emulator's, translation included) and of the X
# server beside it. Emulation is no measure of a Raspberry Pi: it tells what
# the build costs on this machine, not on ARM hardware. Nothing here is a test.
#
#   bench/arm64_cpu.sh [seconds] [rounds]     (20 s, 2 rounds by default; 0 s
#                                             for the recordings alone)
#
# Needs root, build/release/brinehop_<version>-1_arm64.deb and the amd64
# build in build/ (configured). BRINEHOP_ARM64_ROOT=FOLDER takes a clean arm64
# system made already (tests/package/clean_install.sh prepare-arm64 makes one
# in FOLDER/bookworm-arm64) instead of making one: the package is installed
# there for the while and removed again, and the system stays.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || exec sudo "$0" "$@"
seconds=${1:-20}
rounds=${2:-2}
deb=$(ls build/release/brinehop_*_arm64.deb)
nice -n 19 cmake --build build --target brinehop -j2 >/dev/null
amd64_run=$PWD/build/run

note() { echo "arm64_cpu: $*" >&2; }
. tools/lib/debian_systems.bash
. tests/scripts/lib/window.bash
folder=$(mktemp -d /var/tmp/brinehop-arm64-cpu.XXXXXX)
root=${BRINEHOP_ARM64_ROOT:-$folder/bookworm-arm64}
# Every step of the way out is taken, whatever the one before it did.
cleanup() {
  set +e
  stop_display
  if [ -n "${BRINEHOP_ARM64_ROOT:-}" ]; then
    in_system "$root" apt-get remove -y brinehop >/dev/null 2>&1
    unmount_all "$root"
  fi
  unmount_all "$folder"
  rm -rf --one-file-system "$folder"
  arm64_emulation_off
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
arm64_emulation_on
[ -n "${BRINEHOP_ARM64_ROOT:-}" ] || bootstrap bookworm "$root" arm64
mount_system "$root"
cp "$deb" "$root/tmp/"
apt_in_system "$root" "$folder/apt.log" install -y "/tmp/$(basename "$deb")"
in_system "$root" useradd --create-home player 2>/dev/null || true
start_display

. bench/level_cpu.bash
# Neither game has the title's demo, which would play instead of a level if
# RETURN came late; the arm64 package's is put back before it is removed.
run_dir=$amd64_run
amd64_level_run=$(run_dir_without_demo "$folder/amd64-run")
arm64_demo=$root/usr/share/games/brinehop/data/demo.rep
mv "$arm64_demo" "$folder/arm64-demo.rep"

# measure NAME COMMAND...: starts the game, a level, and measures.
measure() {
  local name=$1 game_ticks x_ticks start wall
  shift
  start_level "$name" "$folder/start.png" "$@" || return 1
  game_ticks=$(ticks "$game_pid") x_ticks=$(ticks "$xvfb_pid")
  start=$(date +%s.%N)
  play "$seconds"
  wall=$(echo "$(date +%s.%N) - $start" | bc)
  game_ticks=$(($(ticks "$game_pid") - game_ticks))
  x_ticks=$(($(ticks "$xvfb_pid") - x_ticks))
  printf '%-26s game %s %%   X server %s %%\n' "$name" "$(share "$game_ticks" "$wall")" "$(share "$x_ticks" "$wall")"
  # What was measured, to look at: a level's picture, not the title's.
  import -window "$window" "build/release/arm64-cpu-${name%% *}-$round.png" 2>/dev/null || true
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
}

# verify_time NAME RUNNER: wall and processor time (user, system: the
# runner's children, the game) of --verify over every recording.
verify_time() {
  local name=$1 runner=$2 recording failed= TIMEFORMAT
  TIMEFORMAT="$(printf '%-26s' "$name") --verify of every recording: %R s wall, %U s user, %S s system"
  time {
    for recording in tests/replays/*.rep; do
      "$runner" "$(basename "$recording")" >/dev/null 2>&1 || failed="$failed $recording"
    done
  }
  [ -z "$failed" ] || { echo "$name: --verify failed for$failed"; return 1; }
}

echo "arm64 package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "CPU over $seconds s of play, one core = 100 %:"
for round in $(seq "$rounds"); do
  [ "$seconds" != 0 ] || break
  measure "amd64 (round $round)" env -C "$amd64_level_run" SDL_AUDIODRIVER=dummy "$amd64_run/brinehop"
  measure "arm64 qemu (round $round)" chroot --userspec=player:player "$root" /usr/bin/env -i \
    PATH=/usr/games:/usr/bin:/bin HOME=/home/player DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy /usr/games/brinehop
done
mv "$folder/arm64-demo.rep" "$arm64_demo"
mkdir -p "$root/tmp/replays"
cp tests/replays/*.rep "$root/tmp/replays/"
# The build's game finds its data in its working folder, as its launcher
# would start it.
replays=$PWD/tests/replays
run_amd64() { (cd "$amd64_run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./brinehop --verify "$replays/$1"); }
run_arm64() {
  chroot --userspec=player:player "$root" /usr/bin/env -i PATH=/usr/games:/usr/bin:/bin HOME=/home/player \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy /usr/games/brinehop --verify "/tmp/replays/$1"
}
verify_time amd64 run_amd64
verify_time "arm64 qemu" run_arm64
