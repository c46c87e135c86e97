#!/usr/bin/env bash
# Installs what building and playing need, builds the game and plays it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh play
# The tests need GoogleTest, which playing does not install: without it they
# stay out of the build (./run-tests.sh installs it and turns them back on).
testing=ON
[[ "$(dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null)" == "install ok installed" ]] || testing=OFF
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$testing" >/dev/null
cmake --build build --target brinehop -j"$(nproc)"
cd build/run
exec ./brinehop "$@"
