#!/usr/bin/env bash
# cmake/core_math.cmake takes CORE-MATH's sources only as pinned: from a tree,
# a tarball or a download (here from a file:// mirror), each file is checked
# against cmake/core-math.pins. A file changed by one byte or missing is
# refused, by name, and nothing of it reaches the folder the build compiles
# from; the pinned files are taken whole.
#
#   core_math_pins.sh SOURCE_DIR CHECKED
#
# CHECKED is a folder holding the pinned files (the build folder's core-math/,
# checked when the build was configured); the cases are made from copies of it.
set -euo pipefail
source_dir=$1
checked=$2
module="$source_dir/cmake/core_math.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(sed -n 's/^commit //p' "$source_dir/cmake/core-math.pins")
failures=0

# A CORE-MATH tree as `make` names it: good, one byte changed in pow.h, or
# cos.c missing.
make_tree() {
  local tree=$1 how=$2
  mkdir -p "$tree"
  cp -r "$checked/src" "$tree/"
  case $how in
    good) ;;
    changed) printf 'x' | dd of="$tree/src/binary64/pow/pow.h" bs=1 seek=100 conv=notrunc status=none ;;
    missing) rm "$tree/src/binary64/cos/cos.c" ;;
  esac
}

# check NAME EXPECT FROM_ARGS...: runs the script into a fresh folder.
# EXPECT is "taken" (the pinned files, unchanged, in the folder) or a text
# the refusal must name (and the folder must hold no file).
check() {
  local name=$1 expect=$2 into="$work/into-$1" status=0
  shift 2
  cmake "$@" -DCORE_MATH_INTO="$into" -P "$module" >"$work/$name.log" 2>&1 || status=$?
  if [ "$expect" = taken ]; then
    if [ "$status" != 0 ]; then
      echo "FAIL $name: refused the pinned files:"; cat "$work/$name.log"; failures=$((failures + 1)); return
    fi
    if ! diff -r "$checked/src" "$into/src" >/dev/null; then
      echo "FAIL $name: the files taken are not the pinned ones"; failures=$((failures + 1)); return
    fi
  else
    if [ "$status" = 0 ]; then
      echo "FAIL $name: took sources that are not as pinned"; failures=$((failures + 1)); return
    fi
    # CMake wraps its messages: the words are compared, not the lines.
    if ! tr -s ' \n' '  ' <"$work/$name.log" | grep -qF "$expect"; then
      echo "FAIL $name: the refusal does not name $expect:"; cat "$work/$name.log"; failures=$((failures + 1)); return
    fi
    if [ -n "$(find "$into" -type f 2>/dev/null)" ]; then
      echo "FAIL $name: files were left in the build's folder: $(find "$into" -type f)"
      failures=$((failures + 1)); return
    fi
  fi
  echo "ok   $name"
}

# A mirror laid out as MIRROR/COMMIT/PATH, served as file://.
make_mirror() {
  local mirror=$1 how=$2
  make_tree "$work/tree-for-$(basename "$mirror")" "$how"
  mkdir -p "$mirror/$commit"
  cp -r "$work/tree-for-$(basename "$mirror")/src" "$mirror/$commit/"
}

# A tarball as the shared folder holds it: core-math/src/... inside.
make_tarball() {
  local tarball=$1 how=$2
  make_tree "$work/tar-$how/core-math" "$how"
  tar -C "$work/tar-$how" -cJf "$tarball" core-math
}

for how in good changed missing; do
  make_tree "$work/tree-$how" "$how"
  make_tarball "$work/core-math-$how.tar.xz" "$how"
  make_mirror "$work/mirror-$how" "$how"
done
mkdir -p "$work/shared-good"
cp "$work/core-math-good.tar.xz" "$work/shared-good/core-math-binary64.tar.xz"

check tree taken -DCORE_MATH_FROM="$work/tree-good"
check tree-changed "src/binary64/pow/pow.h: SHA-256" -DCORE_MATH_FROM="$work/tree-changed"
check tree-missing "src/binary64/cos/cos.c: missing" -DCORE_MATH_FROM="$work/tree-missing"
check tarball taken -DCORE_MATH_FROM="$work/core-math-good.tar.xz"
check shared-folder taken -DCORE_MATH_FROM="$work/shared-good"
check tarball-changed "src/binary64/pow/pow.h: SHA-256" -DCORE_MATH_FROM="$work/core-math-changed.tar.xz"
check download taken -DCORE_MATH_MIRROR="file://$work/mirror-good"
check download-changed "src/binary64/pow/pow.h: SHA-256" -DCORE_MATH_MIRROR="file://$work/mirror-changed"
check download-missing "could not download file://$work/mirror-missing/$commit/src/binary64/cos/cos.c" \
  -DCORE_MATH_MIRROR="file://$work/mirror-missing"

# A folder that holds the files already, one of them changed since: the
# pinned file takes its place.
into="$work/into-kept"
cmake -DCORE_MATH_FROM="$work/tree-good" -DCORE_MATH_INTO="$into" -P "$module" >/dev/null
printf 'x' | dd of="$into/src/binary64/exp/exp.c" bs=1 seek=100 conv=notrunc status=none
cmake -DCORE_MATH_FROM="$work/tree-good" -DCORE_MATH_INTO="$into" -P "$module" >/dev/null
if diff -r "$checked/src" "$into/src" >/dev/null; then
  echo "ok   changed-copy-replaced"
else
  echo "FAIL changed-copy-replaced: a changed copy was kept"
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
