#!/usr/bin/env bash
# The Windows build, made and tested on Debian under wine:
#   1. the library script's refusals and its download check
#      (tests/sources/windows_sources.sh);
#   2. the zip, made by tools/release.sh windows with the unit tests beside it;
#   3. the unit tests, cross-built, run under wine on SDL's dummy drivers
#      (tests/windows/unit_tests.sh);
#   4. every recording in tests/replays/ and the zip's data/demo.rep verified
#      by the zip's brinehop.exe (--verify);
#   5. the zip unpacked into a clean folder and the game started from another
#      working folder under Xvfb (tests/windows/window_under_wine.sh).
# One fresh WINEPREFIX for the whole run (a new prefix costs about 20 s), in
# a scratch folder that goes with everything in it at the end; only this
# prefix's wineserver is stopped.
#
#   tests/windows/windows_phase.sh [--sources DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
start=$SECONDS
step_start=$SECONDS
step() {
  echo "windows: $1 took $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

tools/install-deps.sh windows
bash tests/sources/windows_sources.sh "$root"
step "the sources' checks"

zip=$(BRINEHOP_WINDOWS_TESTS=ON tools/release.sh windows "$@" | tail -n 1)
echo "windows: $zip, $(stat -c %s "$zip") bytes"
step "the libraries and the zip"

work=$(mktemp -d /tmp/brinehop-windows.XXXXXX)
export WINEPREFIX=$work/wine WINEDEBUG=-all
# No .NET or HTML engine for the prefix: none is needed, and wine would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
cleanup() {
  [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$wine" wineboot -i >/dev/null 2>&1 || true
"$wineserver" -w
[ -f "$WINEPREFIX/system.reg" ] || {
  echo "windows: wine could not make its prefix" >&2
  exit 1
}
step "a fresh wine prefix"

# 3. The unit tests, beside the DLLs in the Windows build's run folder, each
# case in a process of its own.
bash tests/windows/unit_tests.sh "$wine" build/release/windows/run "$work"
step "the unit tests under wine"

# The zip, unpacked into a clean folder.
mkdir -p "$work/unpacked" "$work/elsewhere"
unzip -q "$zip" -d "$work/unpacked"
game=$(echo "$work"/unpacked/brinehop-*-windows-x86_64)
[ -f "$game/brinehop.exe" ] || {
  echo "windows: no brinehop.exe in the zip" >&2
  exit 1
}

# The answers printed on standard output, by the zip's game.
version=$(cd "$work/elsewhere" && "$wine" "$game/brinehop.exe" --version | tr -d '\r')
[ "$version" = "Brinehop $(sed -n 's/^project(Brinehop VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] || {
  echo "windows: --version printed \"$version\"" >&2
  exit 1
}
(cd "$work/elsewhere" && "$wine" "$game/brinehop.exe" --help) | tr -d '\r' | grep -q '^Usage: brinehop' || {
  echo "windows: --help printed no usage" >&2
  exit 1
}
echo "windows: --version and --help print on standard output"

# 4. Every recording, verified by the zip's game, started from another folder.
failures=0
verified=0
for recording in tests/replays/*.rep "$game/data/demo.rep"; do
  case $recording in /*) ;; *) recording=$root/$recording ;; esac
  out=$(cd "$work/elsewhere" && "$wine" "$game/brinehop.exe" --verify "$recording" 2>&1 | tr -d '\r') &&
    status=0 || status=$?
  if [ "$status" = 0 ] && grep -q 'every level ended as recorded' <<<"$out"; then
    verified=$((verified + 1))
  else
    echo "FAIL: $recording under wine: status $status: $out" >&2
    failures=$((failures + 1))
  fi
done
echo "windows replays: $verified passed, $failures failed"
[ "$failures" = 0 ] || exit 1
step "the recordings verified under wine"

# 5. The game's window under wine. Wine's desktop process, started by the
# steps above without a display, lives as long as the prefix's wineserver and
# would refuse the game its window ("Couldn't create window"): both are
# ended first, and the window test starts them again on its own display.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
bash tests/windows/window_under_wine.sh "$wine" "$game" "$work"
step "the window under wine"
echo "windows: all of it took $((SECONDS - start)) s"
