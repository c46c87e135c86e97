#!/usr/bin/env bash
# Release builds, run from the project's root.
#
#   tools/release.sh windows [--sources DIR]
#   tools/release.sh arm64
#
# windows: build/release/brinehop-<version>-windows-x86_64.zip, the game for
# 64-bit Windows, cross-compiled with Debian's mingw-w64: brinehop.exe, the
# DLLs it needs and no other, data/ (the pictures, sounds and music made by the
# game's generators, run here in a Linux build, and the title's demo),
# font.ttf, README.txt for players and licenses/. The libraries come from
# tools/windows-libs.sh (--sources DIR is handed on to it). The last line
# printed is the zip's path.
#
# arm64: build/release/brinehop_<version>-1_arm64.deb, the Debian package for
# 64-bit ARM (a Raspberry Pi's 64-bit system, Debian 12 arm64 underneath),
# cross-built by `dpkg-buildpackage -aarm64 -Pcross,nocheck` from the source
# tarball (tools/source_tarball.sh) in a throwaway Debian 12 amd64 system made
# with debootstrap, where arm64 is added as a foreign architecture and the
# :arm64 build dependencies are installed. This machine's own dpkg and
# packages are left as they are. The build system is unmounted and removed on
# every way out; BRINEHOP_ARM64_SYSTEM=FOLDER makes it in FOLDER/cross-bookworm
# instead and leaves it there (mounted, its build's log beside it in
# cross-bookworm.build.log). BRINEHOP_ARM64_TESTS=yes builds the package
# without the nocheck profile, as tests/arm64/arm64_phase.sh does: the unit
# tests are built with the game, once, and run under qemu-aarch64 in the
# package's build (debian/rules), classic SDL's recordings on the arm64
# classic library too. Needs root (through sudo). The last line printed is
# the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
  echo "usage: tools/release.sh windows [--sources DIR] | arm64" >&2
  exit 2
}
version=$(sed -n 's/^project(Brinehop VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=build/release

if [ "${1:-}" = arm64 ]; then
  [ "$#" = 1 ] || usage
  # The source as the checkout's own user (git refuses a repository of
  # another user to root), then the rest as root.
  if [ "$(id -u)" != 0 ]; then
    tarball=$(mktemp /tmp/brinehop-source.XXXXXX.tar)
    trap 'rm -f "$tarball"' EXIT
    tools/source_tarball.sh "$tarball"
    BRINEHOP_SOURCE_TAR=$tarball sudo --preserve-env=BRINEHOP_SOURCE_TAR,BRINEHOP_ARM64_SYSTEM,BRINEHOP_ARM64_TESTS,BRINEHOP_DEBIAN_MIRROR \
      "$0" arm64
    exit
  fi
  note() { echo "release arm64: $*" >&2; }
  . tools/lib/debian_systems.bash
  if [ -n "${BRINEHOP_ARM64_SYSTEM:-}" ]; then
    folder=$BRINEHOP_ARM64_SYSTEM
    mkdir -p "$folder"
    trap 'rm -f "$folder/source.tar"' EXIT
  else
    folder=$(mktemp -d /var/tmp/brinehop-arm64-build.XXXXXX)
    trap 'unmount_all "$folder"; rm -rf --one-file-system "$folder"' EXIT
  fi
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if [ -n "${BRINEHOP_SOURCE_TAR:-}" ]; then
    cp "$BRINEHOP_SOURCE_TAR" "$folder/source.tar"
  else
    tools/source_tarball.sh "$folder/source.tar"
  fi
  start=$SECONDS
  # The system's name is its apt cache's name: arm64 and amd64 packages both.
  root=$folder/cross-bookworm
  log=$folder/cross-bookworm.build.log
  [ -d "$root" ] || bootstrap bookworm "$root"
  mount_system "$root"
  in_system "$root" dpkg --add-architecture arm64
  rm -rf "$root/usr/src/brinehop" "$root"/usr/src/brinehop_*
  mkdir -p "$root/usr/src/brinehop"
  tar -x -C "$root/usr/src/brinehop" -f "$folder/source.tar"
  apt_in_system "$root" "$log" install -y --no-install-recommends build-essential crossbuild-essential-arm64 ||
    { note "the cross compilers could not be installed"; exit 1; }
  # Tested, the test profile's build dependencies (GoogleTest and Xlib for
  # arm64) come too, and libcaca0:arm64, the one library the arm64 classic
  # SDL 1.2.15 needs beyond sdl12-compat's (as tools/install-deps.sh test
  # installs the amd64 one).
  profiles=cross,nocheck options=nocheck extra=()
  if [ "${BRINEHOP_ARM64_TESTS:-}" = yes ]; then
    profiles=cross options= extra=(libcaca0:arm64)
  fi
  apt_in_system "$root" "$log" build-dep -y --no-install-recommends -a arm64 -P "$profiles" /usr/src/brinehop ||
    { note "the arm64 build dependencies could not be installed"; exit 1; }
  [ ${#extra[@]} = 0 ] || apt_in_system "$root" "$log" install -y --no-install-recommends "${extra[@]}" ||
    { note "${extra[*]} could not be installed"; exit 1; }
  note "the build system ready after $((SECONDS - start)) s"
  in_system "$root" sh -c 'cd /usr/src/brinehop &&
    DEB_BUILD_OPTIONS="$1 parallel=$(nproc)" nice -n 19 \
      dpkg-buildpackage -us -uc -b -aarm64 -P"$2"' _ "$options" "$profiles" >>"$log" 2>&1 ||
    { tail -n 60 "$log" >&2; note "dpkg-buildpackage failed (all of it in $log)"; exit 1; }
  deb=brinehop_$version-1_arm64.deb
  [ -f "$root/usr/src/$deb" ] || { note "dpkg-buildpackage made no $deb: $(ls "$root/usr/src")"; exit 1; }
  mkdir -p "$out"
  cp "$root/usr/src/$deb" "$out/$deb"
  note "built after $((SECONDS - start)) s, $(du -k "$out/$deb" | cut -f1) KiB"
  echo "$out/$deb"
  exit 0
fi

[ "${1:-}" = windows ] || usage
shift
sources_args=()
case "$#:${1:-}" in
  0:) ;;
  2:--sources) sources_args=(--sources "$2") ;;
  *) usage ;;
esac
host=x86_64-w64-mingw32
jobs=$(nproc)
name=brinehop-$version-windows-x86_64

# 1. The game's data, made by its own generators in a Linux build of the
# generators and the demo's recorder alone; or in the Linux build that
# BRINEHOP_LINUX_BUILD names (the test command's, built already).
linux=${BRINEHOP_LINUX_BUILD:-$out/linux}
[ -n "${BRINEHOP_LINUX_BUILD:-}" ] ||
  cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$linux" -j"$jobs" --target game_data

# 2. The libraries, from pinned sources (cached).
libs=$(tools/windows-libs.sh "${sources_args[@]}" | tail -n 1)

# 3. The game, cross-compiled; the unit tests only when the test command asks.
cmake -S . -B "$out/windows" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBRINEHOP_WINDOWS_LIBS="$libs" \
  -DBRINEHOP_DATA_FROM="$(cd "$linux" && pwd)/run" -DBUILD_TESTING="${BRINEHOP_WINDOWS_TESTS:-OFF}" >/dev/null
cmake --build "$out/windows" -j"$jobs"

# 4. The folder the zip holds.
stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage/licenses"
cp "$out/windows/run/brinehop.exe" "$stage/"
"$host-strip" "$stage/brinehop.exe"
cp -r "$linux/run/data" "$stage/data"
cp "$linux/run/font.ttf" "$stage/font.ttf"

# The DLLs: those the program imports, and theirs, that the libraries' folder
# holds; every other import must be Windows' own.
imports() { "$host-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
system_dll() {
  case "${1,,}" in
    kernel32.dll | user32.dll | gdi32.dll | winmm.dll | imm32.dll | ole32.dll | oleaut32.dll | \
      version.dll | advapi32.dll | setupapi.dll | shell32.dll | msvcrt.dll | cfgmgr32.dll | \
      hid.dll | dinput8.dll | dxgi.dll | d3d9.dll | d3d11.dll | d3d12.dll | dwmapi.dll | uxtheme.dll | \
      api-ms-win-*.dll) return 0 ;;
  esac
  return 1
}
# sdl12-compat loads SDL2.dll when SDL starts, not through its imports.
cp "$libs/bin/SDL2.dll" "$stage/SDL2.dll"
"$host-strip" --strip-unneeded "$stage/SDL2.dll"
queue=("$stage/brinehop.exe" "$stage/SDL2.dll")
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    [ -n "$dll" ] || continue
    [ -f "$stage/$dll" ] && continue
    if [ -f "$libs/bin/$dll" ]; then
      cp "$libs/bin/$dll" "$stage/$dll"
      "$host-strip" --strip-unneeded "$stage/$dll"
      queue+=("$stage/$dll")
    elif ! system_dll "$dll"; then
      echo "release: $(basename "$file") needs $dll, which is neither built here nor part of Windows" >&2
      exit 1
    fi
  done < <(imports "$file")
done

# The licences: the game's, the font's, CORE-MATH's (in its sources' headers)
# and the libraries'.
cp LICENSE "$stage/licenses/Brinehop.txt"
cp /usr/share/doc/fonts-dejavu-core/copyright "$stage/licenses/DejaVu-fonts.txt"
for file in "$out"/windows/core-math/src/binary64/*/*.c; do
  sed -n '1,/\*\//p' "$file"
  echo
done >"$stage/licenses/CORE-MATH.txt"
for folder in "$libs"/licenses/*/; do
  library=$(basename "$folder")
  for file in "$folder"*; do
    base=$(basename "$file")
    cp "$file" "$stage/licenses/$library-${base%.[Tt][Xx][Tt]}.txt"
  done
done
sed "s/@VERSION@/$version/g" packaging/windows/README.txt.in | sed 's/$/\r/' >"$stage/README.txt"

# Every file dated by the last commit, not by the moment of the build. (The
# zip is not the same byte for byte from build to build: the linker dates the
# program and the DLLs.)
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 0)
find "$stage" -exec touch -h -d "@$stamp" {} +
(cd "$out" && find "$name" | LC_ALL=C sort | zip -X -q -9 "$name.zip" -@)
rm -rf "$stage"
echo "release: $(du -k "$out/$name.zip" | cut -f1) KiB"
echo "$out/$name.zip"
