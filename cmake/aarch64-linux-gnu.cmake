# Cross-compiling for 64-bit ARM Linux (Debian's arm64, a Raspberry Pi's
# 64-bit system) with Debian's aarch64-linux-gnu cross compilers and the
# :arm64 development packages of a system that has arm64 as a foreign
# architecture (tools/release.sh arm64 makes one in a chroot). What the build
# runs, the generators of the pictures, sounds and demo and the unit tests,
# runs as arm64 programs under qemu-aarch64's user-mode emulation.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The emulator finds the arm64 dynamic loader and libraries where multiarch
# puts them (/lib/ld-linux-aarch64.so.1, /usr/lib/aarch64-linux-gnu).
find_program(BRINEHOP_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINEHOP_QEMU_AARCH64})
# The arm64 .pc files, through Debian's cross wrapper when there is one.
find_program(BRINEHOP_CROSS_PKG_CONFIG aarch64-linux-gnu-pkg-config)
if(BRINEHOP_CROSS_PKG_CONFIG)
  set(PKG_CONFIG_EXECUTABLE ${BRINEHOP_CROSS_PKG_CONFIG} CACHE FILEPATH "pkg-config for arm64")
else()
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
