#!/usr/bin/env bash
# Verifies a recorded game on classic SDL 1.2.15 (fetched into the build
# folder, loaded through LD_LIBRARY_PATH): it must play back unseen to the same
# level ends as on the system's sdl12-compat, and the loader's trace must show
# that the classic library is the one the game ran on. Skips (77) where
# classic SDL 1.2 cannot be had.
#   verify_classic.sh EXE RUN_DIR BUILD_DIR REPLAY
set -euo pipefail
exe=$1 run_dir=$2 replay=$4
export BRINEHOP_SDL=classic BRINEHOP_BUILD_DIR=$3
source "$(dirname "$0")/../scripts/lib/window.bash"

trace=$(mktemp -d)
trap 'rm -rf "$trace"' EXIT
status=0
said=$(cd "$run_dir" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_DEBUG=files \
  LD_DEBUG_OUTPUT="$trace/loader" env $(game_library_env) "$exe" --verify "$replay" 2>&1) || status=$?
echo "$said"
[ "$status" = 0 ] || fail "--verify ended with status $status"
case $said in
  *"every level ended as recorded"*) ;;
  *) fail "--verify did not say that every level ended as recorded" ;;
esac
check_sdl_library_trace "$trace/loader"
echo "verified on $(expected_sdl_library)"
