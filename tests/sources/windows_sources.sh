#!/usr/bin/env bash
# The Windows build's libraries are taken only as pinned
# (tools/windows-libs.sh): a tarball from --sources or a download whose tar
# does not have the pinned SHA-256 is refused, by name, before anything is
# built; a missing one is named. A download is checked as the tar git archive
# makes with the library's own prefix, which tools/git_archive_prefix.py makes
# from GitHub's archive (prefix REPO-COMMIT/) byte for byte: checked here on a
# repository of long paths, a long link and an executable, against git
# archive itself.
#
#   windows_sources.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# 1. The prefix rewriter against git archive.
repo=$work/repo
mkdir -p "$repo"
(
  cd "$repo"
  git init -q
  deep=$(printf 'folder-%02d/' $(seq 1 14))
  mkdir -p "src/$deep" "docs/a-rather-long-folder-name-that-takes-room-in-the-header/and-another-one-beside"
  echo one >"src/$deep/file-whose-name-is-long-enough-to-need-more-room-than-the-name-field-gives.c"
  echo two >"docs/a-rather-long-folder-name-that-takes-room-in-the-header/and-another-one-beside/notes.txt"
  printf '#!/bin/sh\n' >configure
  chmod +x configure
  ln -s "src/$deep/file-whose-name-is-long-enough-to-need-more-room-than-the-name-field-gives.c" link
  echo short >README
  git add -A
  GIT_AUTHOR_DATE='2024-01-02T03:04:05Z' GIT_COMMITTER_DATE='2024-01-02T03:04:05Z' \
    git -c user.name=test -c user.email=test@example.org commit -qm fixture
)
commit=$(git -C "$repo" rev-parse HEAD)
long_prefix=$(printf 'p%.0s' $(seq 1 160))
for old in "lib-$commit/" "$long_prefix/" "lib-1.0/"; do
  git -C "$repo" archive --prefix="$old" HEAD >"$work/old.tar"
  git -C "$repo" archive --prefix=lib-1.0/ HEAD >"$work/expected.tar"
  if ! python3 "$source_dir/tools/git_archive_prefix.py" lib-1.0/ <"$work/old.tar" >"$work/got.tar"; then
    fail "git_archive_prefix.py failed from the prefix ${old:0:20}..."
  elif ! cmp -s "$work/got.tar" "$work/expected.tar"; then
    fail "from the prefix ${old:0:20}... the tar differs from git archive's"
  fi
done
git -C "$repo" archive --prefix="$long_prefix/" HEAD >"$work/long.tar"
grep -aq 'paxheader' "$work/long.tar" || fail "the long prefix made no pax header: the case is not tested"
if python3 "$source_dir/tools/git_archive_prefix.py" "$long_prefix-more/" <"$work/long.tar" >/dev/null 2>&1; then
  fail "a longer prefix was taken"
fi

# 2. The library script refuses what does not match, before building.
# refused NAME EXPECT ARGS...: the script, run with a cache of its own, ends
# with status 1 and says EXPECT, and has built nothing.
refused() {
  local name=$1 expect=$2 status=0
  shift 2
  XDG_CACHE_HOME=$work/cache-$name "$source_dir/tools/windows-libs.sh" "$@" >"$work/$name.log" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "$name: the script ended with $status, not 1"
  grep -qF "$expect" "$work/$name.log" || fail "$name: it did not say \"$expect\": $(cat "$work/$name.log")"
  if grep -q 'windows-libs: building [A-Z]' "$work/$name.log" ||
    [ -n "$(find "$work/cache-$name" -name .complete -o -name '*.dll' 2>/dev/null)" ]; then
    fail "$name: something was built"
  fi
}
names=$(awk '!/^#/ && NF { print $1 }' "$source_dir/tools/windows-libs.pins")
first=$(head -n 1 <<<"$names")
# A tarball of the right name but other content: the first one is refused.
mkdir -p "$work/forged"
for name in $names; do
  mkdir -p "$work/forged-tree/$name"
  echo "not $name" >"$work/forged-tree/$name/README"
  tar -C "$work/forged-tree" -cf - "$name" | xz >"$work/forged/$name.tar.xz"
done
refused forged "REFUSED $first" --sources "$work/forged"
# One missing from the folder.
mkdir -p "$work/none"
refused missing "$work/none/$first.tar.xz not found" --sources "$work/none"
# A download whose content is not the pinned commit's.
line=$(awk -v n="$first" '$1 == n' "$source_dir/tools/windows-libs.pins")
base=$(awk '{ sub("https://github.com/", "", $2); print $2 }' <<<"$line")
pinned_commit=$(awk '{ print $3 }' <<<"$line")
mkdir -p "$work/mirror/$base/archive"
git -C "$repo" archive --format=tar.gz --prefix="${base#*/}-$pinned_commit/" HEAD \
  >"$work/mirror/$base/archive/$pinned_commit.tar.gz"
BRINEHOP_LIBS_MIRROR="file://$work/mirror" refused download "REFUSED $first"

if [ "$failures" -gt 0 ]; then
  echo "windows_sources: $failures failed" >&2
  exit 1
fi
echo "windows_sources: the prefix rewriter matches git archive; forged, missing and wrong downloads are refused"
