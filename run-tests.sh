#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the plain
# build, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# a short session of the game under valgrind's memcheck, the Debian package,
# each release's package installed on clean Debian 12 and 13 systems, the
# Windows build under wine, and the arm64 package cross-built and tested under
# qemu's emulation. Any failure fails it. It prints how long each phase
# took.
#   ./run-tests.sh           all of it (what CI runs)
#   ./run-tests.sh --quick   the loop while working: the plain build, its unit
#                            tests and its window scripts on sdl12-compat
#                            (docs/testing.md)
set -euo pipefail
cd "$(dirname "$0")"
quick=
case "$#:${1:-}" in
  0:) ;;
  1:--quick) quick=yes ;;
  *)
    echo "run-tests.sh: unknown argument: $*" >&2
    echo "usage: ./run-tests.sh [--quick]" >&2
    exit 2
    ;;
esac
phase_start=$SECONDS
phases=()
phase_done() {
  phases+=("$1: $((SECONDS - phase_start)) s")
  echo "run-tests: $1 took $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}
tools/install-deps.sh test
[ -n "$quick" ] || tools/install-deps.sh arm64
jobs=$(nproc)
phase_done "installing what was missing"

# The X displays' lock files and sockets there before the tests: any that a
# test leaves behind, its server gone, fails the run at the end.
x_files() { ls -d /tmp/.X*-lock /tmp/.X11-unix/X* 2>/dev/null | sort || true; }
x_files_before=$(x_files)
# At the end: no X server's lock file or socket left behind by a server that
# has gone.
check_x_files() {
  local left=() file number holder
  while read -r file; do
    [ -n "$file" ] || continue
    number=${file##*X}
    number=${number%-lock}
    holder=$(tr -dc 0-9 <"/tmp/.X$number-lock" 2>/dev/null || true)
    [ -n "$holder" ] && [ -d "/proc/$holder" ] || left+=("$file")
  done < <(comm -13 <(echo "$x_files_before") <(x_files))
  [ ${#left[@]} = 0 ] || { echo "FAIL: the tests left X files of servers that have gone: ${left[*]}" >&2; exit 1; }
}

# The quick loop: the plain build, its unit tests and its window scripts on
# sdl12-compat; not the runs on classic SDL (script.classic.*,
# replay.classic.*), the sanitizers, memcheck, the package or the clean
# systems. The scripts need the game and their helpers, not the unit tests'
# program, the heaviest part of the build: that compiles while the scripts
# run, and its tests run once it is built. (At the lowest priority, as the
# sanitizer build compiles in the full run, it would wait behind any other
# build on the machine, and it is the longest way through the loop.) The
# scripts run two at a time, since they mostly wait on the game's clock and
# each has X servers of its own; CTest runs them one at a time, so each is a
# CTest run of its own here, its output printed whole when it ends.
if [ -n "$quick" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
  # Every target of the project but the unit tests' program (CMake's own
  # targets are named otherwise); all of them where none are found.
  targets=$(cmake --build build --target help | sed -n 's/^\.\.\. \([a-z][a-z0-9_]*\)$/\1/p' |
    grep -vxE 'all|clean|depend|edit_cache|install|list_install_components|rebuild_cache|test|brinehop_tests' || true)
  cmake --build build -j"$jobs" ${targets:+--target $targets}
  phase_done "the game and what the scripts use"
  unit_log=build/quick-unit-tests.log
  setsid bash -c 'cmake --build build -j"$1" && cd build && ctest --output-on-failure -j"$1" -E "^(script|replay\.classic)\."' \
    _ "$jobs" >"$unit_log" 2>&1 &
  unit_tests=$!
  trap 'kill -- -"$unit_tests" 2>/dev/null || true' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  scripts_passed=yes
  (cd build && ctest -N -R '^script\.' -E '^script\.classic\.') | sed -n 's/^ *Test *#[0-9]*: //p' |
    xargs -P 2 -I NAME bash -c '
      out=$(cd build && ctest --output-on-failure -R "^${1//./\\.}\$" 2>&1) && status=0 || status=$?
      if [ "$status" = 0 ]; then grep -E "Test +#" <<<"$out"; else echo "$out"; fi
      exit "$status"' _ NAME || scripts_passed=
  unit_passed=yes
  wait "$unit_tests" || unit_passed=
  trap - EXIT
  if [ -n "$unit_passed" ]; then tail -n 3 "$unit_log"; else tail -n 200 "$unit_log"; fi
  [ -n "$unit_passed" ] || { echo "The unit tests' build or the unit tests failed (above; all of it in $unit_log)." >&2; exit 1; }
  [ -n "$scripts_passed" ] || { echo "A window script failed (above)." >&2; exit 1; }
  phase_done "the unit tests and the window scripts"
  check_x_files
  printf 'run-tests: %s\n' "${phases[@]}" "all: $SECONDS s"
  echo "The quick tests passed (./run-tests.sh runs them all)."
  exit 0
fi

# The clean Debian 12 and 13 systems for the last phase are made with
# debootstrap meanwhile, in the background (mostly downloads), and the
# package for the release this machine does not run is built in one of them
# (from the checkout as it is, uncommitted changes to tracked files included,
# with CORE-MATH's checked sources: tools/source_tarball.sh); they are
# unmounted and removed on every way out.
systems=$(mktemp -d /var/tmp/brinehop-clean.XXXXXX)
sanitizer_build=
windows_libs=
arm64=
trap '[ -z "$sanitizer_build" ] || kill -- -"$sanitizer_build" 2>/dev/null || true
  [ -z "$windows_libs" ] || kill -- -"$windows_libs" 2>/dev/null || true
  if [ -n "$arm64" ]; then kill -- -"$arm64" 2>/dev/null || true; wait "$arm64" 2>/dev/null || true; fi
  tests/package/clean_install.sh cleanup "$systems"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
tools/source_tarball.sh "$systems/source.tar"
setsid tests/package/clean_install.sh prepare "$systems" "$systems/source.tar" >"$systems/prepare.log" 2>&1 &
prepare_pid=$!
echo "$prepare_pid" >"$systems/prepare.pid"

# The Windows build's libraries for the last phase are built meanwhile too, at
# the lowest priority, from ../shared/third-party when it is there
# (tools/third_party_dir.sh), else downloaded by their pinned commits; a
# filled cache makes this a check of the pins and no more
# (tools/windows-libs.sh).
windows_sources=()
third_party=$(tools/third_party_dir.sh)
[ -z "$third_party" ] || windows_sources=(--sources "$third_party")
setsid bash -c 'tools/install-deps.sh windows && exec nice -n 19 tools/windows-libs.sh "$@"' \
  _ "${windows_sources[@]}" >"$systems/windows-libs.log" 2>&1 &
windows_libs=$!

# The arm64 phase runs meanwhile from start to end, at the lowest priority:
# its clean arm64 system, the package cross-built with its unit tests run
# under qemu-aarch64, and the package on that system (tests/arm64/arm64_phase.sh,
# docs/platforms.md). Its systems are in a folder of its own under $systems;
# on a way out its processes are stopped, and it unmounts and removes them
# itself before it ends.
setsid nice -n 19 ionice -c3 tests/arm64/arm64_phase.sh "$systems" >"$systems/arm64.log" 2>&1 &
arm64=$!

# 1. The plain build and all its tests. While its window scripts run (they
# mostly wait on the game's clock, one at a time) the sanitizer build of the
# next phase is compiled beside them at the lowest priority.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" -E '^script\.')
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINEHOP_SANITIZE=ON -DBUILD_TESTING=ON
setsid nice -n 19 cmake --build build-asan -j"$jobs" >"$systems/sanitizer-build.log" 2>&1 &
sanitizer_build=$!
(cd build && ctest --output-on-failure -R '^script\.')
phase_done "the plain build and its tests"

# 2. The same tests with the sanitizers; the game the tests run is sanitized too.
# Leak checks need whole allocation stacks to tell the libraries' own one-time
# allocations (tests/suppressions/lsan.supp) from the game's. On SDL's OpenGL
# path (video_fallback.sh takes it) the software GL driver's allocations
# outlive its unloading and can be neither named nor suppressed, so the window
# scripts run without the leak check (memory errors and undefined behaviour
# still stop them).
wait "$sanitizer_build" || { tail -n 60 "$systems/sanitizer-build.log"; echo "The sanitizer build failed." >&2; exit 1; }
sanitizer_build=
export UBSAN_OPTIONS=print_stacktrace=1
(cd build-asan &&
  ASAN_OPTIONS=fast_unwind_on_malloc=0 \
  LSAN_OPTIONS="suppressions=$PWD/../tests/suppressions/lsan.supp:print_suppressions=0" \
  ctest --output-on-failure -j"$jobs" -E '^script\.')
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -R '^script\.')
phase_done "the sanitizer build and its tests"

# 3. Title, one level, quit, played by a script on the dummy drivers under
# memcheck: no error at all, and nothing definitely lost.
(cd build/run &&
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 \
  valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --num-callers=30 ../scripted_session)
phase_done "the session under memcheck"

# 4. The Debian package, built from a copy of the checkout (its build runs the
# unit tests again), checked with lintian and against the install tree, then
# unpacked and played from the unpacked tree under Xvfb.
tests/package/deb.sh "$systems"
phase_done "the Debian package"

# 5. On the clean Debian 12 and 13 systems, the package built on each release
# installed with apt, played there under Xvfb, and removed again; Debian 12's
# package on Debian 13 too (tests/package/clean_install.sh).
wait "$prepare_pid" || { cat "$systems/prepare.log"; echo "The clean systems could not be made." >&2; exit 1; }
cat "$systems/prepare.log"
tests/package/clean_install.sh check "$systems" "$systems"/brinehop_*.deb
phase_done "the packages on clean Debian 12 and 13"

# 6. The Windows build: its libraries from pinned sources (cached under the
# user's cache folder), the zip, and the game tested under wine: the unit
# tests, every recording verified, and the unzipped game in a window
# (tests/windows/windows_phase.sh, docs/windows.md).
wait "$windows_libs" || { tail -n 60 "$systems/windows-libs.log"; echo "The Windows build's libraries could not be built." >&2; exit 1; }
windows_libs=
tail -n 1 "$systems/windows-libs.log"
BRINEHOP_LINUX_BUILD=build tests/windows/windows_phase.sh "${windows_sources[@]}"
phase_done "the Windows build under wine"

# 7. The arm64 package, waited for: built and tested beside the phases above.
arm64_status=0
wait "$arm64" || arm64_status=$?
arm64=
cat "$systems/arm64.log"
[ "$arm64_status" = 0 ] || { echo "The arm64 phase failed (above)." >&2; exit 1; }
phase_done "waiting for the arm64 phase"

check_x_files
printf 'run-tests: %s\n' "${phases[@]}" "all: $SECONDS s"
echo "All tests passed."
