#!/usr/bin/env bash
# The arm64 build (a Raspberry Pi's 64-bit Debian), made and tested on an
# amd64 machine with Debian's cross compilers and qemu's user-mode emulation:
#   1. a clean arm64 Debian 12 made with debootstrap, in the background from
#      the start (its second stage runs emulated: the slowest part);
#   2. the package, tools/release.sh arm64 (dpkg-buildpackage -aarm64 -Pcross
#      in a throwaway amd64 Debian 12 with arm64 as a foreign architecture),
#      its unit tests built with the game once and run in its build under
#      qemu-aarch64 on SDL's dummy drivers: every unit test, and every
#      recording in tests/replays/ and the build's data/demo.rep verified by
#      the arm64 game, on the arm64 sdl12-compat and on the arm64 classic
#      SDL 1.2.15;
#   3. the package installed into the clean arm64 system with apt, where it
#      says its version, verifies the recordings, shows the title under Xvfb,
#      ends on 'q' and is removed (tests/package/clean_install.sh check-arm64).
# arm64 programs are run by the kernel through qemu-aarch64-static for the
# whole phase (binfmt_misc; the handler is removed at the end when no other
# run is using it: tests/arm64/emulation_handler.sh, run first). This
# machine's dpkg gets no arm64 architecture and no arm64 package: all of that
# is in the throwaway systems, unmounted and removed on every way out. Needs
# root.
#
#   tests/arm64/arm64_phase.sh [FOLDER]
# FOLDER (a new one under /var/tmp by default) holds the systems while it runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" = 0 ] || exec sudo --preserve-env=BRINEHOP_DEBIAN_MIRROR "$0" "$@"
start=$SECONDS
step_start=$SECONDS
step() {
  echo "arm64: $1 took $((SECONDS - step_start)) s"
  step_start=$SECONDS
}
note() { echo "arm64: $*"; }

tools/install-deps.sh arm64
. tools/lib/debian_systems.bash

work=$(mktemp -d "${1:-/var/tmp}/brinehop-arm64.XXXXXX")
prepare_pid=
cleanup() {
  # The background debootstrap's whole group, when it is still running.
  if [ -n "$prepare_pid" ] && kill -0 "$prepare_pid" 2>/dev/null; then
    kill -- "-$prepare_pid" 2>/dev/null || true
    wait "$prepare_pid" 2>/dev/null || true
  fi
  unmount_all "$work"
  findmnt -rn -o TARGET | grep -qF "$work/" && echo "arm64: still mounted under $work" >&2
  rm -rf --one-file-system "$work"
  arm64_emulation_off
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Runs side by side share the emulation's handler, and the last removes it.
tests/arm64/emulation_handler.sh
arm64_emulation_on

# 1. The clean arm64 system, meanwhile.
setsid nice -n 19 ionice -c3 tests/package/clean_install.sh prepare-arm64 "$work" >"$work/prepare-arm64.log" 2>&1 &
prepare_pid=$!

# 2. The package, with the unit tests built beside the game once and run
# under qemu-aarch64 in the package's build (debian/rules): every unit test
# on SDL's dummy drivers, every recording in tests/replays/ and the build's
# data/demo.rep verified by the arm64 game on the arm64 sdl12-compat, and the
# recordings again on the arm64 classic SDL 1.2.15.
log=$work/cross-bookworm.build.log
deb=$(BRINEHOP_ARM64_SYSTEM=$work BRINEHOP_ARM64_TESTS=yes nice -n 19 ionice -c3 tools/release.sh arm64 | tail -n 1) || {
  grep -E '^[0-9]+% tests passed|tests failed out of|\(Failed\)|\*\*\*' "$log" | tail -n 40 >&2 || true
  # The work folder goes on the way out: the build's log is kept for a look.
  kept=$(mktemp "${TMPDIR:-/tmp}/brinehop-arm64-build-XXXXXX.log") && cp "$log" "$kept" 2>/dev/null || kept="(no log)"
  echo "arm64: the package's build or its unit tests under qemu-aarch64 failed (all of it in $kept)" >&2
  exit 1
}
[ -f "$deb" ] || { echo "arm64: tools/release.sh arm64 made no package" >&2; exit 1; }
echo "arm64: $deb, $(stat -c %s "$deb") bytes"
grep -E '^[0-9]+% tests passed' "$log"
game=$(find "$work/cross-bookworm/usr/src/brinehop" -path '*/run/brinehop' -type f | head -n 1)
machine=$(od -An -tx1 -j18 -N2 "$game" | tr -d ' ')
[ "$machine" = b700 ] || { echo "arm64: the game the tests ran is not an arm64 program (machine $machine)" >&2; exit 1; }
# Every recording verified, none skipped: on classic SDL too (which
# verify_classic.sh shows to be the library the game ran on, from the loader's
# trace).
recordings=$(ls tests/replays/*.rep | wc -l)
passed_replays=$(grep -cE 'Test +#[0-9]+: replay\.[a-z_]+ \.+ +Passed' "$log" || true)
passed_classic=$(grep -cE 'Test +#[0-9]+: replay\.classic\.[a-z_]+ \.+ +Passed' "$log" || true)
[ "$passed_replays" = $((recordings + 1)) ] && [ "$passed_classic" = "$recordings" ] || {
  grep -E 'replay\.' "$log" >&2
  echo "arm64: $passed_replays of $((recordings + 1)) recordings verified on sdl12-compat, $passed_classic of $recordings on classic SDL" >&2
  exit 1
}
note "$passed_replays recordings (the demo among them) verified on sdl12-compat, $passed_classic on classic SDL"
step "the package, its unit tests and the recordings under qemu-aarch64"
# The build system is done with: its space back before the arm64 system's install.
unmount_all "$work/cross-bookworm"
rm -rf --one-file-system "$work/cross-bookworm"

# 3. The package on the clean arm64 system.
wait "$prepare_pid" || { cat "$work/prepare-arm64.log" >&2; echo "arm64: the clean arm64 system could not be made" >&2; exit 1; }
prepare_pid=
cat "$work/prepare-arm64.log"
step "waiting for the clean arm64 system"
tests/package/clean_install.sh check-arm64 "$work" "$deb"
step "the package on the clean arm64 system"
echo "arm64: all of it took $((SECONDS - start)) s"
