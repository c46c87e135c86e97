#!/usr/bin/env bash
# Builds the libraries the Windows build of the game runs on, for
# x86_64-w64-mingw32 with Debian's mingw-w64: SDL2, sdl12-compat over it,
# SDL_image 1.2 (PNG, with zlib and libpng), SDL_ttf 2.0 (FreeType) and
# SDL_mixer 1.2 (WAV, and Impulse Tracker modules through libmikmod), each
# from the upstream commit pinned in tools/windows-libs.pins.
#
#   tools/windows-libs.sh [--sources DIR]
#
# With --sources, each library is taken from DIR/NAME.tar.xz (a
# `git archive --prefix=NAME/` tar of the pinned commit, compressed with xz);
# without it, it is downloaded from upstream by the pinned commit and made into
# the same tar (tools/git_archive_prefix.py). Either way its uncompressed
# tar must have the pinned SHA-256, or the library is refused and nothing is
# built.
#
# The built libraries are kept under ${XDG_CACHE_HOME:-~/.cache}/brinehop/,
# in a folder named after the pins, the compiler's version and this build's
# recipe, so a second run (and CI on the same machine) skips them. The last
# line printed is that folder: bin/ holds the DLLs, lib/ and include/ what the
# game links with, licenses/ every library's licence.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
pins_file=$repo/tools/windows-libs.pins
sources=
case "$#:${1:-}" in
  0:) ;;
  2:--sources) sources=$(cd "$2" && pwd) ;;
  *)
    echo "usage: tools/windows-libs.sh [--sources DIR]" >&2
    exit 2
    ;;
esac

host=x86_64-w64-mingw32
# The POSIX threads variant: the one Debian installs for g++, and the one
# whose C++ runtime has std::thread.
cc=$host-gcc-posix
for tool in "$cc" "$host-g++-posix" "$host-windres" "$host-strip" cmake make xz sha256sum; do
  command -v "$tool" >/dev/null || {
    echo "windows-libs: $tool is missing (tools/install-deps.sh windows installs it)" >&2
    exit 1
  }
done
jobs=$(nproc)

# Bumped whenever the way a library is built changes: a new folder is built.
recipe=1
names=()
declare -A url commit sha
while read -r name repository pinned_commit pinned_sha; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  names+=("$name")
  url[$name]=$repository
  commit[$name]=$pinned_commit
  sha[$name]=$pinned_sha
done <"$pins_file"

key=$({
  grep -v '^#' "$pins_file"
  "$cc" --version | head -n 1
  echo "recipe $recipe"
} | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/brinehop
prefix=$cache/windows-libs-$key
if [ -f "$prefix/.complete" ]; then
  echo "windows-libs: cached, nothing to build"
  echo "$prefix"
  exit 0
fi
# Installed into its folder as each library is built (the libraries' own
# configuration files name it), which is marked complete when all are there;
# each library finished on the way is marked too, so a run after a failure
# goes on from the library that failed.
work=$prefix.work
mkdir -p "$prefix" "$work/stamps" "$work/build"
log=$work/build.log
echo "windows-libs: building into $prefix (log: $log)"

# The tar of one library, checked: from --sources, or downloaded.
fetch() {
  local name=$1 tar=$work/build/$1.tar got
  if [ -n "$sources" ]; then
    [ -f "$sources/$name.tar.xz" ] || {
      echo "windows-libs: $sources/$name.tar.xz not found" >&2
      return 1
    }
    xz -dc "$sources/$name.tar.xz" >"$tar"
  else
    local base=${url[$name]#https://github.com/}
    local archive=$work/build/$name.download.tar.gz
    echo "windows-libs: downloading $name (${commit[$name]})"
    curl -fsSL --retry 3 -o "$archive" "$mirror/$base/archive/${commit[$name]}.tar.gz" || {
      echo "windows-libs: the download of $name failed" >&2
      return 1
    }
    # GitHub's archive is git archive's with the prefix REPO-COMMIT/: the
    # same tar with this library's prefix is made from it.
    gzip -dc "$archive" | python3 "$repo/tools/git_archive_prefix.py" "$name/" >"$tar"
    rm -f "$archive"
  fi
  got=$(sha256sum <"$tar" | cut -d' ' -f1)
  if [ "$got" != "${sha[$name]}" ]; then
    echo "windows-libs: REFUSED $name: its tar's SHA-256 is $got, the pin is ${sha[$name]}" >&2
    rm -f "$tar"
    return 1
  fi
  rm -rf "$work/build/$name"
  tar -xf "$tar" -C "$work/build"
  rm -f "$tar"
}

# Every library checked before any is built. BRINEHOP_LIBS_MIRROR stands for
# https://github.com in the download addresses (the tests give a file://
# folder laid out the same way).
mirror=${BRINEHOP_LIBS_MIRROR:-https://github.com}
# Every library checked before any is built.
for name in "${names[@]}"; do
  [ -f "$work/stamps/$name" ] || fetch "$name"
done

p=$prefix
export PKG_CONFIG_LIBDIR=$p/lib/pkgconfig
export PKG_CONFIG_PATH=
export PATH=$p/bin:$PATH
# The libraries carry no dependence on the compiler's own DLLs.
export CC=$cc CFLAGS="-O2" LDFLAGS="-static-libgcc -L$p/lib" CPPFLAGS="-I$p/include"
configure_host=(--host="$host" --prefix="$p" --disable-dependency-tracking)
cmake_host=(-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$cc" -DCMAKE_RC_COMPILER="$host-windres"
  -DCMAKE_FIND_ROOT_PATH="$p" -DCMAKE_INSTALL_PREFIX="$p" -DCMAKE_BUILD_TYPE=Release)

licence() { # NAME FILE...: the licence texts of one library, into licenses/NAME/
  mkdir -p "$p/licenses/$1"
  local name=$1
  shift
  cp "$@" "$p/licenses/$name/"
}

build_sdl2() {
  local s=$work/build/SDL2-2.32.10
  cmake -S "$s" -B "$s/out" "${cmake_host[@]}" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
    -DSDL_TESTS=OFF -DSDL2_DISABLE_SDL2MAIN=ON || return 1
  cmake --build "$s/out" -j"$jobs" || return 1
  cmake --install "$s/out" || return 1
  licence SDL2 "$s/LICENSE.txt" || return 1
}

build_sdl12_compat() {
  local s=$work/build/sdl12-compat-1.2.68
  cmake -S "$s" -B "$s/out" "${cmake_host[@]}" -DSDL12TESTS=OFF -DSDL2_INCLUDE_DIR="$p/include/SDL2" || return 1
  cmake --build "$s/out" -j"$jobs" || return 1
  cmake --install "$s/out" || return 1
  # Debian names the SDL 1.2 API's pkg-config module sdl, as classic SDL did.
  sed 's/^Name:.*/Name: sdl/' "$p/lib/pkgconfig/sdl12_compat.pc" >"$p/lib/pkgconfig/sdl.pc" || return 1
  licence sdl12-compat "$s/LICENSE.txt" || return 1
}

build_sdl_image() {
  local s=$work/build/SDL_image-1.2 e
  e=$s/external
  (cd "$e/zlib-1.2.8" && make -f win32/Makefile.gcc PREFIX="$host-" CC="$cc" -j"$jobs" libz.a &&
    make -f win32/Makefile.gcc PREFIX="$host-" CC="$cc" INCLUDE_PATH="$p/include" LIBRARY_PATH="$p/lib" \
      BINARY_PATH="$p/bin" SHARED_MODE=0 install) || return 1
  (cd "$e/libpng-1.5.13" && ./configure "${configure_host[@]}" --disable-shared --enable-static &&
    make -j"$jobs" && make install) || return 1
  (cd "$s" && ./configure "${configure_host[@]}" --disable-static --enable-shared --with-sdl-prefix="$p" \
    --enable-png --disable-png-shared --disable-jpg --disable-tif --disable-webp \
    --disable-bmp --disable-gif --disable-lbm --disable-pcx --disable-pnm --disable-tga --disable-xcf \
    --disable-xpm --disable-xv &&
    make -j"$jobs" && make install) || return 1
  licence SDL_image "$s/COPYING" || return 1
  licence zlib "$e/zlib-1.2.8/README" || return 1
  licence libpng "$e/libpng-1.5.13/LICENSE" || return 1
}

build_sdl_ttf() {
  local s=$work/build/SDL_ttf-2.0 f
  f=$s/external/freetype-2.4.11
  (cd "$f" && ./configure "${configure_host[@]}" --disable-shared --enable-static --without-zlib \
    --without-bzip2 --without-png &&
    make -j"$jobs" && make install) || return 1
  (cd "$s" && ./configure "${configure_host[@]}" --disable-static --enable-shared --with-sdl-prefix="$p" \
    --with-freetype-prefix="$p" &&
    make -j"$jobs" && make install) || return 1
  licence SDL_ttf "$s/COPYING" || return 1
  licence FreeType "$f/docs/FTL.TXT" "$f/docs/LICENSE.TXT" || return 1
}

build_sdl_mixer() {
  local s=$work/build/SDL_mixer-1.2 m
  m=$s/external/libmikmod
  # libmikmod (LGPL) stays a DLL of its own, one a player can replace.
  # Its manual (texinfo) is not built. Its own one-argument _mm_malloc would
  # clash with GCC's two-argument one, which mingw-w64's malloc.h brings in:
  # GCC's header is kept out by its include guard.
  (cd "$m" && CPPFLAGS="$CPPFLAGS -D_MM_MALLOC_H_INCLUDED" ./configure "${configure_host[@]}" \
    --enable-shared --disable-static --disable-alldrv &&
    make -j"$jobs" MAKEINFO=true && make install MAKEINFO=true) || return 1
  (cd "$s" && ./configure "${configure_host[@]}" --disable-static --enable-shared --with-sdl-prefix="$p" \
    LIBMIKMOD_CONFIG="$p/bin/libmikmod-config" \
    --enable-music-wave --enable-music-mod --disable-music-mod-shared --disable-music-mod-modplug \
    --disable-music-midi --disable-music-ogg --disable-music-flac --disable-music-mp3 \
    --disable-music-mp3-mad-gpl --disable-music-cmd --disable-music-fluidsynth-midi &&
    make -j"$jobs" && make install) || return 1
  # SDL_mixer's configure leaves out what it cannot find, saying so in passing.
  local imports
  imports=$("$host-objdump" -p "$p/bin/SDL_mixer.dll") || return 1
  grep -q 'DLL Name: libmikmod' <<<"$imports" || {
    echo "windows-libs: SDL_mixer was built without libmikmod"
    return 1
  }
  licence SDL_mixer "$s/COPYING" || return 1
  licence libmikmod "$m/COPYING.LIB" "$m/COPYING.LESSER" || return 1
}

for name in "${names[@]}"; do
  [ -f "$work/stamps/$name" ] && continue
  step=${name%%-*}
  step=${step,,}
  case "$name" in
    sdl12-compat-*) step=sdl12_compat ;;
    SDL2-*) step=sdl2 ;;
  esac
  echo "windows-libs: building $name"
  start=$SECONDS
  if ! "build_$step" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "windows-libs: building $name failed (all of it in $log)" >&2
    exit 1
  fi
  echo "windows-libs: $name took $((SECONDS - start)) s"
  touch "$work/stamps/$name"
done

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
