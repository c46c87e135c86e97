#!/usr/bin/env bash
# Which module library SDL_mixer should play the game's music with on
# Windows: each candidate renders data/sounds/music.it (bench/music_render.cpp,
# SDL's disk audio driver) and is compared with Debian's build, SDL_mixer 1.2
# on Debian's libmikmod (bench/music_compare.py):
#   bundled-mikmod  the pinned SDL_mixer with its bundled libmikmod, built for Linux
#   modplug         the pinned SDL_mixer on Debian's libmodplug, built for Linux
#   windows         the Windows build's SDL_mixer (tools/windows-libs.sh) under wine
#
#   bench/music_libraries.sh [--sources DIR] [SECONDS]
#
# Needs a Linux build's run folder (build/release/linux/run, which
# tools/release.sh windows makes) and installs libmodplug-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
sources=../shared/third-party
if [ "${1:-}" = --sources ]; then
  sources=$2
  shift 2
fi
seconds=${1:-20}
music=$root/${BRINEHOP_LINUX_BUILD:-build/release/linux}/run/data/sounds/music.it
[ -f "$music" ] || { echo "music_libraries: no $music (run tools/release.sh windows first)" >&2; exit 1; }
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
dpkg-query -W -f='${Status}' libmodplug-dev 2>/dev/null | grep -q 'install ok installed' ||
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends libmodplug-dev
libs=$(tools/windows-libs.sh --sources "$sources" | tail -n 1)
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
jobs=$(nproc)

render() { # NAME PROGRAM [ENV...]: NAME.raw
  local name=$1 program=$2
  shift 2
  env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" SDL_DISKAUDIODELAY=0 "$@" \
    "$program" "$music" "$seconds" "$work/$name.raw" >/dev/null
}

# Debian's own.
g++ -O1 -o "$work/render-debian" bench/music_render.cpp $(pkg-config --cflags --libs sdl SDL_mixer)
render debian "$work/render-debian"

# The pinned SDL_mixer for Linux, with each module library.
xz -dc "$sources/SDL_mixer-1.2.tar.xz" | tar -x -C "$work"
mixer=$work/SDL_mixer-1.2
(cd "$mixer/external/libmikmod" && ./configure --prefix="$work/mikmod" --disable-shared --enable-static \
  --with-pic --disable-alldrv >/dev/null && make -j"$jobs" >/dev/null && make install >/dev/null)
build_mixer() { # NAME CONFIGURE-ARGS...: the pinned SDL_mixer into $work/NAME
  local name=$1
  shift
  rm -rf "$work/build-$name"
  cp -R "$mixer" "$work/build-$name"
  (cd "$work/build-$name" && ./configure --prefix="$work/$name" --disable-static --enable-shared \
    --disable-music-midi --disable-music-ogg --disable-music-flac --disable-music-mp3 \
    --disable-music-cmd "$@" >/dev/null && make -j"$jobs" >/dev/null && make install >/dev/null)
  g++ -O1 -o "$work/render-$name" bench/music_render.cpp $(sdl-config --cflags) -I"$work/$name/include/SDL" \
    -L"$work/$name/lib" -lSDL_mixer $(sdl-config --libs)
}
build_mixer bundled-mikmod --enable-music-mod --disable-music-mod-shared --disable-music-mod-modplug \
  LIBMIKMOD_CONFIG="$work/mikmod/bin/libmikmod-config"
render bundled-mikmod "$work/render-bundled-mikmod" LD_LIBRARY_PATH="$work/bundled-mikmod/lib"
build_mixer modplug --disable-music-mod --enable-music-mod-modplug
render modplug "$work/render-modplug" LD_LIBRARY_PATH="$work/modplug/lib"

# The Windows build's, under wine.
x86_64-w64-mingw32-g++-posix -O1 -o "$work/render-windows.exe" bench/music_render.cpp \
  -I"$libs/include/SDL" -L"$libs/lib" -lSDL_mixer -lSDL -static-libgcc -static-libstdc++ \
  -Wl,-Bstatic -lwinpthread -Wl,-Bdynamic
cp "$libs"/bin/*.dll "$work/"
# (Left out with BRINEHOP_MUSIC_LINUX_ONLY=1. Under wine the Windows build's
# disk driver was seen writing to a file named "0" in the working folder
# instead of SDL_DISKAUDIOFILE: not understood yet.)
if [ -f "$work/render-windows.exe" ] && [ -z "${BRINEHOP_MUSIC_LINUX_ONLY:-}" ]; then
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)" \
    "$work/render-windows.exe" >"$work/render-windows"
  chmod +x "$work/render-windows"
  render windows "$work/render-windows"
fi

echo "The music ($seconds s), each rendering against Debian's (SDL_mixer 1.2 on libmikmod $(dpkg-query -W -f='${Version}' libmikmod3)):"
for name in bundled-mikmod modplug windows; do
  [ -f "$work/$name.raw" ] || { echo "  $name: not rendered"; continue; }
  echo "  $name: $(python3 bench/music_compare.py "$work/debian.raw" "$work/$name.raw" "$seconds")"
done
[ -f "$work/windows.raw" ] &&
  echo "  windows against bundled-mikmod: $(python3 bench/music_compare.py "$work/bundled-mikmod.raw" "$work/windows.raw" "$seconds")"
