#!/usr/bin/env bash
# The arm64 build (a Raspberry Pi's 64-bit Debian), made and tested on an
# amd64 machine with Debian's cross compilers and qemu's user-mode emulation:
#   1. a clean arm64 Debian 12 made with debootstrap, in the background from
#      the start (its second stage runs emulated: the slowest part);
#   2. the package, tools/release.sh arm64 (dpkg-buildpackage -aarm64
#      -Pcross,nocheck in a throwaway amd64 Debian 12 with arm64 as a foreign
#      architecture), the build system kept for the next step;
#   3. in that build system, the game and its unit tests cross-built with
#      cmake/aarch64-linux-gnu.cmake and run under qemu-aarch64 on SDL's dummy
#      drivers: every unit test, and every recording in tests/replays/ and the
#      build's data/demo.rep verified by the arm64 game, on the arm64
#      sdl12-compat and on the arm64 classic SDL 1.2.15;
#   4. the package installed into the clean arm64 system with apt, where it
#      says its version, verifies the recordings, shows the title under Xvfb,
#      ends on 'q' and is removed (tests/package/clean_install.sh check-arm64).
# arm64 programs are run by the kernel through qemu-aarch64-static for the
# whole phase (binfmt_misc; the handler is removed at the end when the phase
# registered it). This machine's dpkg gets no arm64 architecture and no arm64
# package: all of that is in the throwaway systems, unmounted and removed on
# every way out. Needs root.
#
#   tests/arm64/arm64_phase.sh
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

work=$(mktemp -d /var/tmp/brinehop-arm64.XXXXXX)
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
arm64_emulation_on

# 1. The clean arm64 system, meanwhile.
setsid nice -n 19 ionice -c3 tests/package/clean_install.sh prepare-arm64 "$work" >"$work/prepare-arm64.log" 2>&1 &
prepare_pid=$!

# 2. The package.
deb=$(BRINEHOP_ARM64_SYSTEM=$work nice -n 19 ionice -c3 tools/release.sh arm64 | tail -n 1)
[ -f "$deb" ] || { echo "arm64: tools/release.sh arm64 made no package" >&2; exit 1; }
echo "arm64: $deb, $(stat -c %s "$deb") bytes"
step "the package"

# 3. The unit tests and the recordings, in the build system: the test
# profile's build dependencies (GoogleTest and Xlib for arm64) added there,
# and libcaca0:arm64, the one library the arm64 classic SDL 1.2.15 needs
# beyond sdl12-compat's (as tools/install-deps.sh test installs the amd64 one).
cross=$work/cross-bookworm
apt_in_system "$cross" "$work/cross-tests.log" build-dep -y --no-install-recommends -a arm64 -P cross \
  /usr/src/brinehop && in_system "$cross" apt-get install -y --no-install-recommends libcaca0:arm64 \
  >>"$work/cross-tests.log" 2>&1 || { echo "arm64: the unit tests' build dependencies could not be installed" >&2; exit 1; }
in_system "$cross" sh -c 'cd /usr/src/brinehop &&
  nice -n 19 cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON &&
  nice -n 19 cmake --build build-arm64 -j"$(nproc)"' >>"$work/cross-tests.log" 2>&1 ||
  { tail -n 60 "$work/cross-tests.log" >&2; echo "arm64: the cross build of the unit tests failed" >&2; exit 1; }
file_says=$(od -An -tx1 -j18 -N2 "$cross/usr/src/brinehop/build-arm64/run/brinehop" | tr -d ' ')
[ "$file_says" = b700 ] || { echo "arm64: the cross-built game is not an arm64 program (machine $file_says)" >&2; exit 1; }
step "the cross build of the game and its unit tests"
status=0
in_system "$cross" sh -c 'cd /usr/src/brinehop/build-arm64 &&
  nice -n 19 ctest -j"$(nproc)" --output-on-failure -E "^script\."' >"$work/ctest.log" 2>&1 || status=$?
grep -E '^[0-9]+% tests passed|tests failed out of' "$work/ctest.log" || true
if [ "$status" != 0 ]; then
  grep -E 'Failed|\*\*\*' "$work/ctest.log" | tail -n 40 >&2
  echo "arm64: the unit tests under qemu-aarch64 failed" >&2
  exit 1
fi
# Every recording verified, none skipped: on classic SDL too (which
# verify_classic.sh shows to be the library the game ran on, from the loader's
# trace).
recordings=$(ls tests/replays/*.rep | wc -l)
passed_replays=$(grep -cE 'Test +#[0-9]+: replay\.[a-z_]+ \.+ +Passed' "$work/ctest.log" || true)
passed_classic=$(grep -cE 'Test +#[0-9]+: replay\.classic\.[a-z_]+ \.+ +Passed' "$work/ctest.log" || true)
[ "$passed_replays" = $((recordings + 1)) ] && [ "$passed_classic" = "$recordings" ] || {
  grep -E 'replay\.' "$work/ctest.log" >&2
  echo "arm64: $passed_replays of $((recordings + 1)) recordings verified on sdl12-compat, $passed_classic of $recordings on classic SDL" >&2
  exit 1
}
note "$passed_replays recordings (the demo among them) verified on sdl12-compat, $passed_classic on classic SDL"
step "the unit tests and the recordings under qemu-aarch64"
# The build system is done with: its space back before the arm64 system's install.
unmount_all "$cross"
rm -rf --one-file-system "$cross"

# 4. The package on the clean arm64 system.
wait "$prepare_pid" || { cat "$work/prepare-arm64.log" >&2; echo "arm64: the clean arm64 system could not be made" >&2; exit 1; }
prepare_pid=
cat "$work/prepare-arm64.log"
step "waiting for the clean arm64 system"
tests/package/clean_install.sh check-arm64 "$work" "$deb"
step "the package on the clean arm64 system"
echo "arm64: all of it took $((SECONDS - start)) s"
