#!/usr/bin/env bash
# The Debian package, built the way a user builds it and checked as a user
# would meet it:
# - dpkg-buildpackage -us -uc -b on a copy of the checkout in a temporary
#   folder (it writes the .deb beside the source tree, so never beside ours);
#   the build runs the headless unit tests itself (debian/rules);
# - lintian: no errors, and no warning but the one that is known and explained;
# - the files are exactly what `cmake --install` puts in the tree, plus the
#   copyright and changelog that debhelper adds;
# - unpacked with dpkg-deb -x (no system install), the tree's launcher, run
#   from another folder under Xvfb, shows the title screen and 'q' ends the
#   game with status 0.
# With a folder as its argument, it leaves a copy of the .deb there (for
# tests/package/clean_install.sh).
# The copy is the checked-out commit with the changes to tracked files in the
# working tree; untracked files are left out, as a clone would leave them out.
# CORE-MATH's checked sources go into its third_party/core-math, as a packager
# puts them there (tools/source_tarball.sh): the package builds without the
# network.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
. "$repo/tests/scripts/lib/window.bash"
. "$repo/tests/package/title.bash"
keep=${1:-}
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
step() { echo "package: $* ($SECONDS s)"; }

src="$work/brinehop"
mkdir "$src"
"$repo/tools/source_tarball.sh" "$work/source.tar"
tar -x -C "$src" -f "$work/source.tar"
rm "$work/source.tar"

step "building with dpkg-buildpackage"
(cd "$src" && env -u DEB_BUILD_OPTIONS dpkg-buildpackage -us -uc -b -j"$(nproc)") >"$work/build.log" 2>&1 ||
  { tail -n 80 "$work/build.log" >&2; fail "dpkg-buildpackage failed (log above)"; }
grep -q '^100% tests passed' "$work/build.log" || fail "the package build ran no unit tests"

version=$(cd "$src" && dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb="$work/brinehop_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no brinehop_${version}_${arch}.deb; the build wrote: $(ls "$work")"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section should be games"
depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-dejavu-core libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2 libsdl-ttf2.0-0; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# sdl12-compat before the classic library, and before anything that needs
# SDL 1.2: apt takes the first dependency that names it. The shlibs
# dependency above stays beside it.
grep -qE '^libsdl1\.2-compat-shim \| libsdl1\.2debian( \([^)]*\))?,' <<<"$depends" ||
  fail "Depends should begin with libsdl1.2-compat-shim | libsdl1.2debian: $depends"

step "lintian"
# initial-upload-closes-no-bugs: the first upload to Debian's archive closes
# the "intent to package" bug; this package is built by its users and has none.
# lintian fails on errors, and when it cannot check the package at all.
status=0
lintian --display-info "$work/brinehop_${version}_${arch}.changes" >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
[ "$status" = 0 ] || fail "lintian reports errors or could not check the package (status $status)"
unexpected=$(grep '^W: ' "$work/lintian.log" | grep -v ' initial-upload-closes-no-bugs ' || true)
[ -z "$unexpected" ] || fail "lintian warnings not known: $unexpected"

step "comparing the files with the install tree"
# debhelper compresses the manual page and adds the copyright and changelog.
DESTDIR="$work/cmake-tree" cmake --install "$src/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)" \
  --prefix /usr >/dev/null
(cd "$work/cmake-tree" && find . ! -type d | sed 's|^\./||; s|^\(usr/share/man/.*\.[0-9]\)$|\1.gz|') >"$work/expected"
printf '%s\n' usr/share/doc/brinehop/copyright usr/share/doc/brinehop/changelog.Debian.gz >>"$work/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$work/packaged"
sort -o "$work/expected" "$work/expected"
diff -u "$work/expected" "$work/packaged" || fail "the package's files differ from the install tree"
for file in usr/games/brinehop usr/lib/games/brinehop/brinehop usr/share/games/brinehop/font.ttf \
  usr/share/games/brinehop/data/images/title.png usr/share/games/brinehop/data/sounds/music.it \
  usr/share/games/brinehop/data/demo.rep \
  usr/share/applications/io.github.brinehop.Brinehop.desktop \
  usr/share/metainfo/io.github.brinehop.Brinehop.metainfo.xml \
  usr/share/icons/hicolor/256x256/apps/io.github.brinehop.Brinehop.png usr/share/man/man6/brinehop.6.gz; do
  grep -qx "$file" "$work/packaged" || fail "the package lacks $file"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
data="$root/usr/share/games/brinehop"
upstream=${version%-*}
grep -q "<release version=\"$upstream\"" "$root/usr/share/metainfo/io.github.brinehop.Brinehop.metainfo.xml" ||
  fail "the packaged metainfo's release is not $upstream"
zcat "$root/usr/share/man/man6/brinehop.6.gz" | grep -q "^\.TH BRINEHOP 6 \"[0-9-]*\" \"Brinehop $upstream\"" ||
  fail "the packaged manual page is not for Brinehop $upstream"

# The font link is relative, as policy asks, so in the unpacked tree it points
# into the tree: the system's DejaVu folder stands in for the dependency there.
link=$(readlink "$data/font.ttf")
[ "$link" = ../../fonts/truetype/dejavu/DejaVuSans-Bold.ttf ] || fail "font.ttf links to $link"
mkdir -p "$root/usr/share/fonts/truetype"
ln -s /usr/share/fonts/truetype/dejavu "$root/usr/share/fonts/truetype/dejavu"
[ -s "$data/font.ttf" ] || fail "font.ttf does not reach DejaVu Sans Bold"

step "starting the unpacked tree's launcher under Xvfb"
mkdir "$work/elsewhere"
start_display
(cd "$work/elsewhere" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec "$root/usr/games/brinehop") \
  >"$work/game.log" 2>&1 &
game_pid=$!
wait_for_window || true
[ -n "$window" ] || { cat "$work/game.log" >&2; fail "the launcher did not open the game's window"; }
# The launcher execs the game: the process is the tree's game, in the tree's folder.
[ "$(readlink "/proc/$game_pid/exe")" = "$root/usr/lib/games/brinehop/brinehop" ] ||
  fail "the running game is $(readlink "/proc/$game_pid/exe")"
[ "$(readlink "/proc/$game_pid/cwd")" = "$data" ] || fail "the game runs in $(readlink "/proc/$game_pid/cwd")"

# The title screen: the packaged sky above, its sea below, the teal panel.
sleep 1.5
screenshot "$work/title.png"
check_title "$work/title.png" "$data/data/images"

press q
wait_game 5
[ "$game_status" = 0 ] || { cat "$work/game.log" >&2; fail "'q' should end the game with status 0, got $game_status"; }
game_pid=
[ -z "$keep" ] || cp "$deb" "$keep/"
step "ok: $(basename "$deb")"
