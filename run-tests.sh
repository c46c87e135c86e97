#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the plain
# build, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
# a short session of the game under valgrind's memcheck, and the Debian package.
# Any failure fails it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test
jobs=$(nproc)

# 1. The plain build and all its tests.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# 2. The same tests with the sanitizers; the game the tests run is sanitized too.
# Leak checks need whole allocation stacks to tell the libraries' own one-time
# allocations (tests/suppressions/lsan.supp) from the game's. On SDL's OpenGL
# path (video_fallback.sh takes it) the software GL driver's allocations
# outlive its unloading and can be neither named nor suppressed, so the window
# scripts run without the leak check (memory errors and undefined behaviour
# still stop them).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINEHOP_SANITIZE=ON -DBUILD_TESTING=ON
cmake --build build-asan -j"$jobs"
export UBSAN_OPTIONS=print_stacktrace=1
(cd build-asan &&
  ASAN_OPTIONS=fast_unwind_on_malloc=0 \
  LSAN_OPTIONS="suppressions=$PWD/../tests/suppressions/lsan.supp:print_suppressions=0" \
  ctest --output-on-failure -j"$jobs" -E '^script\.')
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -R '^script\.')

# 3. Title, one level, quit, played by a script on the dummy drivers under
# memcheck: no error at all, and nothing definitely lost.
(cd build/run &&
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 \
  valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --num-callers=30 ../scripted_session)

# 4. The Debian package, built from a copy of the checkout (its build runs the
# unit tests again), checked with lintian and against the install tree, then
# unpacked and played from the unpacked tree under Xvfb.
tests/package/deb.sh
echo "All tests passed."
