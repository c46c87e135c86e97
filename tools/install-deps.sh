#!/usr/bin/env bash
# Installs the Debian packages Brinehop needs for one purpose:
#   tools/install-deps.sh play   build the game and play it (./play.sh)
#   tools/install-deps.sh test   also build and run every test and build the
#                                Debian package (./run-tests.sh)
#   tools/install-deps.sh windows  build the game for Windows and test it
#                                under wine (tools/release.sh windows)
#   tools/install-deps.sh arm64  build the arm64 package in a chroot and test
#                                it under qemu (tools/release.sh arm64)
#   tools/install-deps.sh bench  also run every benchmark in bench/ (a sound
#                                server of their own for bench/sound_lag.sh)
# Does nothing when everything is already present.
set -euo pipefail

# Building and playing: the compiler and CMake, SDL 1.2 (sdl12-compat) with
# its image, mixer and font libraries, cairo for the picture generator, and
# the font the game links to.
play=(
  cmake g++ make pkg-config
  libsdl1.2-compat-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
  libcairo2-dev fonts-dejavu-core
)
# Testing: GoogleTest; Xvfb, xdotool and ImageMagick for the real-window
# scripts, and Xlib for their close-button sender (with XTEST, libxtst-dev, for
# the input-latency benchmark's key sender); sox and openmpt123 to check the sounds and music; valgrind; groff,
# desktop-file-utils and appstream to check the manual page, desktop entry and
# metainfo; build-essential, debhelper and lintian to build and check the
# Debian package; debootstrap to install it on clean Debian systems. weston and
# Xwayland put the window scripts on a Wayland desktop; libcaca0 is the one
# library classic SDL 1.2.15 needs beyond sdl12-compat's (the window scripts
# fetch classic SDL itself with apt-get download and load it from the build
# folder); openbox (a small window manager) and x11-utils (xwininfo, xprop)
# for the full-screen script.
test=(
  libgtest-dev
  xvfb xauth xdotool imagemagick libx11-dev libxtst-dev
  weston xwayland libcaca0
  sox openmpt123 valgrind
  groff-base desktop-file-utils appstream
  build-essential debhelper lintian debootstrap
  openbox x11-utils
)
# The Windows build and its tests (tools/release.sh windows,
# tests/windows/windows_phase.sh): mingw-w64's C and C++ compilers (the POSIX
# threads variant), xz, curl and Python to fetch and check the libraries'
# sources, make for the libraries' own builds, zip; wine64 to run
# the tests, with Xvfb, xdotool, ImageMagick and x11-utils as for the window
# scripts (Xlib and g++ for their close-button sender), and GoogleTest's
# sources (libgtest-dev) built for Windows.
windows=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  xz-utils curl python3 make zip unzip
  wine64 xvfb xauth xdotool imagemagick x11-utils libx11-dev g++ libgtest-dev
)
# The arm64 package and its tests (tools/release.sh arm64,
# tests/arm64/arm64_phase.sh): debootstrap for the throwaway build system and
# the arm64 system, qemu-user-static to run arm64 programs in them through
# the kernel (this machine's own dpkg gets no arm64 architecture: the cross
# compilers and arm64 libraries are installed in the build system only),
# Xvfb, xdotool and ImageMagick for the title check.
arm64=(
  debootstrap qemu-user-static
  git xvfb xauth xdotool imagemagick x11-utils
)
# Benchmarks: what the tests need, a PulseAudio server with its pactl and
# client library headers for bench/sound_lag.sh, and the arm64 cross compiler
# and qemu-user for bench/compare_passes.sh (which also uses the Windows
# build's tools when they are there).
bench=(
  pulseaudio pulseaudio-utils libpulse-dev
  g++-aarch64-linux-gnu qemu-user
)

case "${1:-}" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  bench) packages=("${play[@]}" "${test[@]}" "${bench[@]}") ;;
  windows) packages=("${play[@]}" "${windows[@]}") ;;
  arm64) packages=("${play[@]}" "${arm64[@]}") ;;
  *)
    echo "usage: $0 play|test|bench|windows|arm64" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
