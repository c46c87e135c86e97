#!/usr/bin/env bash
# Level play built for each system the game ships for, compared pass by pass
# with bench/pass_hashes.cpp: a ten-level game's world hashed after every
# pass, on
#   amd64          this machine, glibc as it chooses for this processor;
#   amd64-no-fma   the same program with glibc told the processor has neither
#                  FMA nor AVX2 (GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2),
#                  as it runs on an older processor;
#   arm64          built with aarch64-linux-gnu-g++, run under qemu-aarch64;
#   windows        built with mingw-w64 (x86_64), run under wine.
# Each is compared with amd64: the passes whose hash differs, the first of
# them, and the levels whose last pass differs.
#
#   bench/compare_passes.sh BUILD [TREE]
#
# BUILD is a configured build folder of the game: its core-math/ holds the
# checked CORE-MATH sources (cmake/core_math.cmake). TREE is the source tree
# whose level play is built (this checkout unless given; an older tree that
# has no src/base/game_math.h is built without CORE-MATH). CONTRACT=fast
# builds with the compilers' default contraction of multiply and add instead
# of the game's -ffp-contract=off. The results go to BUILD/compare-passes/.
# A system whose tools are missing (g++-aarch64-linux-gnu and qemu-user;
# g++-mingw-w64-x86-64-posix and wine64) is left out, said so.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bench/compare_passes.sh BUILD [TREE]}" && pwd)
tree=$(cd "${2:-$here}" && pwd)
contract=${CONTRACT:-off}
out="$build/compare-passes"
mkdir -p "$out"

sources=("$here/bench/pass_hashes.cpp" "$tree/src/shell/level.cpp" "$tree/src/shell/pacing.cpp"
  "$tree"/src/world/*.cpp "$tree/src/effects/particles.cpp" "$tree/src/base/platform.cpp")
for rand in "$tree/src/base/own_rand.cpp" "$tree/src/platform/own_rand.cpp"; do
  [ -f "$rand" ] && sources+=("$rand")
done
c_sources=()
if [ -f "$tree/src/base/game_math.h" ]; then
  c_sources=("$build"/core-math/src/binary64/*/*.c "$tree/src/platform/roundeven.c")
  [ -f "${c_sources[0]}" ] || { echo "no CORE-MATH sources in $build/core-math: configure $build first" >&2; exit 1; }
fi
flags=(-O2 -g0 "-ffp-contract=$contract")

# build NAME CXX CC [LINK FLAGS...]: the program for one system in $out/NAME.
build_for() {
  local name=$1 cxx=$2 cc=$3 objects=() source object
  shift 3
  local folder="$out/$name.objects"
  rm -rf "$folder"
  mkdir -p "$folder"
  for source in "${sources[@]}"; do
    object="$folder/$(basename "$(dirname "$source")")-$(basename "$source").o"
    nice "$cxx" -std=c++20 "${flags[@]}" -I "$tree/src" -I /usr/include/SDL -c "$source" -o "$object"
    objects+=("$object")
  done
  for source in "${c_sources[@]}"; do
    object="$folder/$(basename "$source").o"
    nice "$cc" -std=gnu11 "${flags[@]}" -include fenv.h -c "$source" -o "$object"
    objects+=("$object")
  done
  nice "$cxx" "${objects[@]}" -o "$out/$name" "$@"
}

have() { command -v "$1" >/dev/null; }
runs=()
echo "compare_passes: building level play from $tree (contraction: $contract)"
build_for amd64 g++ gcc
"$out/amd64" >"$out/amd64.txt"
runs+=(amd64)
GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2 "$out/amd64" >"$out/amd64-no-fma.txt"
runs+=(amd64-no-fma)
if have aarch64-linux-gnu-g++ && have qemu-aarch64; then
  build_for arm64 aarch64-linux-gnu-g++ aarch64-linux-gnu-gcc -static
  qemu-aarch64 "$out/arm64" >"$out/arm64.txt"
  runs+=(arm64)
else
  echo "compare_passes: arm64 left out: needs g++-aarch64-linux-gnu and qemu-user"
fi
wine=$(command -v wine || command -v wine64 || ls /usr/lib/wine/wine64 2>/dev/null || true)
if have x86_64-w64-mingw32-g++-posix && [ -n "$wine" ]; then
  build_for windows x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix -static
  mv "$out/windows" "$out/windows.exe" 2>/dev/null || true
  export WINEPREFIX="$out/wine" WINEDEBUG=-all
  "$wine" "$out/windows.exe" | tr -d '\r' >"$out/windows.txt"
  runs+=(windows)
else
  echo "compare_passes: windows left out: needs g++-mingw-w64-x86-64-posix and wine64"
fi

passes=$(wc -l <"$out/amd64.txt")
for run in "${runs[@]}"; do
  [ "$run" = amd64 ] && continue
  # Passes are matched by level and pass; one that only one run has differs.
  awk -v run="$run" -v all="$passes" '
    FNR == NR { hash[$1 " " $2] = $3; last[$1] = $2 " " $3; next }
    { seen[$1 " " $2] = 1; mine[$1] = $2 " " $3
      if (hash[$1 " " $2] != $3) { differ++; if (first == "") first = "level " $1 " pass " $2 } }
    END {
      for (key in hash) if (!(key in seen)) differ++
      for (level in last) if (mine[level] != last[level]) ends++
      printf "%-13s %d of %d passes differ from amd64%s; %d level(s) end otherwise\n",
        run, differ + 0, all, first == "" ? "" : " (the first: " first ")", ends + 0
    }' "$out/amd64.txt" "$out/$run.txt"
done
