#!/usr/bin/env bash
# Which module library SDL_mixer should play the game's music with on
# Windows: each candidate renders the first SECONDS (default 60: the whole
# tune once, eight patterns of 7.5 s) of data/sounds/music.it
# (bench/music_render.cpp) and is compared with Debian's
# build, SDL_mixer 1.2 on Debian's libmikmod (bench/music_compare.py):
#   debian          Debian's SDL_mixer 1.2 and libmikmod3: the reference
#   bundled-mikmod  the pinned SDL_mixer with its bundled libmikmod, built for Linux
#   modplug         the pinned SDL_mixer on Debian's libmodplug, built for Linux
#   windows         the Windows build's SDL_mixer and libmikmod (tools/windows-libs.sh) under wine
#
# How to run it, from a checkout on Debian with the Windows build's tools
# (tools/install-deps.sh windows), after a Linux build has made its run folder
# (tools/release.sh windows does, or
#  cmake -S . -B build/release/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF &&
#  cmake --build build/release/linux --target game_data):
#
#   bench/music_libraries.sh [--sources DIR] [--keep DIR] [SECONDS]
#
# --sources DIR is handed to tools/windows-libs.sh (and the pinned SDL_mixer is
# taken from DIR/SDL_mixer-1.2.tar.xz; default ../shared/third-party); the
# Windows libraries come from its cache, or are built. --keep DIR keeps each
# rendering (NAME.raw) and its spectrogram (NAME.png) in DIR.
# BRINEHOP_LINUX_BUILD names another Linux build than build/release/linux.
# It installs what it lacks of libmodplug-dev, python3-numpy and sox, builds
# the pinned SDL_mixer twice for Linux in a scratch folder, and runs wine in
# a fresh WINEPREFIX there, whose wineserver it stops at the end. It takes
# about 2 min 20 s of CPU time, nearly all of it configure and make; at nice 19
# beside the test suite on two cores, 5 1/4 to 6 1/2 min. The renderings
# themselves take a second or two each.
#
# Every rendering is checked to be sound (its RMS by sox, over -60 dBFS, and
# its length), then compared with Debian's: the lag that aligns it, its level,
# the difference's RMS relative to Debian's (dB), the same once its loudness
# is matched, the largest difference in a sample and how wide its stereo is.
#
# The sound is taken from SDL_mixer itself (Mix_SetPostMix), not from the disk
# audio driver's file: sdl12-compat opens SDL2's device at 44100 Hz at least,
# so that file holds SDL2's resampling of the mixer's 22050 Hz, which differs
# between SDL2 versions and would hide the module libraries' differences. The
# disk driver only runs the mixer, fast (SDL_DISKAUDIODELAY=0), writing into
# each rendering's own folder. SDL_DISKAUDIOFILE is left unset on purpose: on
# Windows SDL2's SDL_getenv returns one shared buffer, and the disk driver
# reads SDL_DISKAUDIODELAY after taking the file's name from
# SDL_DISKAUDIOFILE, so with both set it writes to a file named after the
# delay ("0"); with the name unset it writes to sdlaudio.raw.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS
sources=../shared/third-party
keep=
while [ $# -gt 0 ]; do
  case "$1" in
    --sources) sources=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) break ;;
  esac
done
seconds=${1:-60}
music=$root/${BRINEHOP_LINUX_BUILD:-build/release/linux}/run/data/sounds/music.it
[ -f "$music" ] || { echo "music_libraries: no $music (build the Linux build's game_data first)" >&2; exit 1; }
# Debian's python3, which python3-numpy goes with (not another one on PATH).
python=/usr/bin/python3
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)
missing=()
for package in libmodplug-dev python3-numpy sox libsdl-mixer1.2-dev; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} = 0 ] ||
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
libs=$(tools/windows-libs.sh --sources "$sources" | tail -n 1)
wine=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
jobs=$(nproc)
[ "$jobs" -le 2 ] || jobs=2
log=$work/build.log

render() { # NAME PROGRAM...: $work/NAME.raw, checked to be sound
  local name=$1
  shift
  mkdir "$work/run-$name"
  (cd "$work/run-$name" && env -u SDL_DISKAUDIOFILE SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 \
    "$@" "$music" "$seconds" "$work/$name.raw" 2>>"$log") || {
    echo "music_libraries: rendering $name failed:" >&2
    tail -n 5 "$log" >&2
    exit 1
  }
  rm -rf "$work/run-$name"
  local stat rms length
  stat=$(sox -t raw -r 22050 -e signed -b 16 -c 2 "$work/$name.raw" -n stat 2>&1)
  rms=$(awk '/^RMS +amplitude/ {print $3}' <<<"$stat")
  length=$(awk '/^Length/ {print $3}' <<<"$stat")
  printf '  %-15s RMS %s of full scale (%.1f dBFS), %s s\n' "$name" "$rms" \
    "$(awk -v r="$rms" 'BEGIN {print (r > 0 ? 20 * log(r) / log(10) : -999)}')" "$length"
  awk -v r="$rms" -v l="$length" -v s="$seconds" 'BEGIN {exit !(r > 0.001 && l == s)}' || {
    echo "music_libraries: $name is not $seconds s of sound" >&2
    exit 1
  }
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$work/$name.raw" "$keep/"
    sox -t raw -r 22050 -e signed -b 16 -c 2 "$work/$name.raw" -n spectrogram -t "$name" -o "$keep/$name.png"
  fi
}

echo "Rendering ${seconds} s of the music:"
# Debian's own.
# shellcheck disable=SC2046 # pkg-config's flags are words
g++ -std=c++20 -O1 -o "$work/render-debian" bench/music_render.cpp $(pkg-config --cflags --libs sdl SDL_mixer)
render debian "$work/render-debian"

# The pinned SDL_mixer for Linux, with each module library, on Debian's SDL.
building_started=$SECONDS
xz -dc "$sources/SDL_mixer-1.2.tar.xz" | tar -x -C "$work"
mixer=$work/SDL_mixer-1.2
(cd "$mixer/external/libmikmod" && ./configure --prefix="$work/mikmod" --disable-shared --enable-static \
  --with-pic --disable-alldrv --disable-doc && make -j"$jobs" MAKEINFO=true &&
  make install MAKEINFO=true) >>"$log" 2>&1 || { tail -n 20 "$log" >&2; exit 1; }
build_mixer() { # NAME CONFIGURE-ARGS...: the pinned SDL_mixer into $work/NAME, and its renderer
  local name=$1
  shift
  building_started=$SECONDS
  cp -R "$mixer" "$work/build-$name"
  (cd "$work/build-$name" && ./configure --prefix="$work/$name" --disable-static --enable-shared \
    --enable-music-wave --disable-music-midi --disable-music-ogg --disable-music-flac \
    --disable-music-mp3 --disable-music-mp3-mad-gpl --disable-music-cmd \
    --disable-music-fluidsynth-midi "$@" && make -j"$jobs" && make install) >>"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; exit 1; }
  # shellcheck disable=SC2046 # sdl-config's flags are words
  g++ -std=c++20 -O1 -o "$work/render-$name" bench/music_render.cpp $(sdl-config --cflags) \
    -I"$work/$name/include/SDL" -L"$work/$name/lib" -Wl,-rpath,"$work/$name/lib" -lSDL_mixer $(sdl-config --libs)
}
building=$((SECONDS - building_started))
build_mixer bundled-mikmod --enable-music-mod --disable-music-mod-shared --disable-music-mod-modplug \
  LIBMIKMOD_CONFIG="$work/mikmod/bin/libmikmod-config"
building=$((building + SECONDS - building_started))
# The bundled libmikmod is linked into this SDL_mixer, not Debian's loaded.
# (Each tool's output is read whole: grep -q ending a pipe early would fail it
# under pipefail.)
imports=$(ldd "$work/bundled-mikmod/lib/libSDL_mixer-1.2.so.0")
symbols=$(nm -D "$work/bundled-mikmod/lib/libSDL_mixer-1.2.so.0")
if grep -q libmikmod <<<"$imports" || ! grep -q ' T Player_Start$' <<<"$symbols"; then
  echo "music_libraries: the bundled-mikmod SDL_mixer does not hold the bundled libmikmod" >&2
  exit 1
fi
render bundled-mikmod "$work/render-bundled-mikmod"
build_mixer modplug --disable-music-mod --enable-music-mod-modplug
building=$((building + SECONDS - building_started))
imports=$(ldd "$work/modplug/lib/libSDL_mixer-1.2.so.0")
if ! grep -q libmodplug <<<"$imports" || grep -q libmikmod <<<"$imports"; then
  echo "music_libraries: the modplug SDL_mixer is not linked with libmodplug alone" >&2
  exit 1
fi
render modplug "$work/render-modplug"

# The Windows build's, under wine.
mkdir "$work/windows"
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -o "$work/windows/render.exe" bench/music_render.cpp \
  -I"$libs/include/SDL" -L"$libs/lib" -lSDL_mixer -lSDL -static-libgcc -static-libstdc++ \
  -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic
cp "$libs/bin/SDL.dll" "$libs/bin/SDL2.dll" "$libs/bin/SDL_mixer.dll" "$libs"/bin/libmikmod*.dll "$work/windows/"
wine_started=$SECONDS
"$wine" wineboot -i >>"$log" 2>&1
wine_start=$((SECONDS - wine_started))
render windows "$wine" "$work/windows/render.exe"

echo "Each against Debian's (SDL_mixer $(dpkg-query -W -f='${Version}' libsdl-mixer1.2) on libmikmod $(dpkg-query -W -f='${Version}' libmikmod3)):"
for name in bundled-mikmod modplug windows; do
  printf '  %-15s %s\n' "$name" "$("$python" bench/music_compare.py "$work/debian.raw" "$work/$name.raw")"
done
printf '  %-15s %s\n' "windows against bundled-mikmod:" \
  "$("$python" bench/music_compare.py "$work/bundled-mikmod.raw" "$work/windows.raw")"
echo "music_libraries: $((SECONDS - started)) s in all, $building s of it building SDL_mixer and" \
  "libmikmod for Linux, $wine_start s starting the fresh wine prefix"
