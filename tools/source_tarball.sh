#!/usr/bin/env bash
# A tar of the source tree for building the Debian package away from the
# checkout (tests/package/deb.sh, the clean systems of
# tests/package/clean_install.sh): the tracked files of COMMIT (without one,
# the checked-out commit with the working tree's changes to tracked files), and
# CORE-MATH's sources, checked against cmake/core-math.pins, in
# third_party/core-math, where the build finds them without the network.
#
#   tools/source_tarball.sh OUT.tar [COMMIT]
#
# The CORE-MATH files come from where the build takes them
# (cmake/core_math.cmake): ../shared/third-party beside the checkout, or a
# download by the pinned commit.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: tools/source_tarball.sh OUT.tar [COMMIT]}
commit=${2:-$(git -C "$repo" stash create)}
git -C "$repo" archive -o "$out" "${commit:-HEAD}"
extra=$(mktemp -d)
trap 'rm -rf "$extra"' EXIT
cmake -DCORE_MATH_INTO="$extra/third_party/core-math" -P "$repo/cmake/core_math.cmake" >/dev/null
tar -rf "$out" -C "$extra" --owner=0 --group=0 third_party
