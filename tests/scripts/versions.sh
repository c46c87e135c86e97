#!/usr/bin/env bash
# One version everywhere. CMake's project version is the upstream part of the
# newest entry in debian/changelog, and the newest release in the metainfo and
# the manual page that the build writes. The metainfo and the manual page are
# dated with the release: the day of the version's first package ("-1") in
# debian/changelog.
set -euo pipefail
build_dir=$3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib/window.bash"
changelog="$source_dir/debian/changelog"
metainfo="$build_dir/packaging/io.github.brinehop.Brinehop.metainfo.xml"
manual="$build_dir/packaging/brinehop.6"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build_dir/CMakeCache.txt"

package_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
[ "${package_version%-*}" = "$version" ] ||
  fail "debian/changelog's newest entry is $package_version, CMake's version is $version"
# The trailer line of the "-1" entry: " -- Name <address>  Wed, 16 Dec 2026 12:00:00 +0000".
first_package=$(awk -v head="brinehop ($version-1) " '
  index($0, head) == 1 { inside = 1; next }
  inside && /^ -- / { sub(/.*>  /, ""); print; exit }' "$changelog")
[ -n "$first_package" ] || fail "debian/changelog has no entry for $version-1"
# The day as the changelog writes it.
read -r _ day month year _ <<<"$first_package"
release_date=$(date -u -d "$day $month $year" +%F)

release=$(grep -m 1 -o '<release [^>]*>' "$metainfo")
[[ "$release" == *"version=\"$version\""* ]] || fail "the metainfo's newest release is $release, not $version"
[[ "$release" == *"date=\"$release_date\""* ]] ||
  fail "the metainfo's newest release is $release, debian/changelog dates $version-1 $release_date"

th=$(grep -m 1 '^\.TH ' "$manual")
[ "$th" = ".TH BRINEHOP 6 \"$release_date\" \"Brinehop $version\" \"Games\"" ] ||
  fail "the manual page's title line is $th; expected Brinehop $version of $release_date"
echo "versions: $version, released $release_date"
