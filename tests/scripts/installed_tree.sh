#!/usr/bin/env bash
# `cmake --install` into a prefix with a blank in its name: the games layout,
# the title's demo (which plays back as recorded), the font link, desktop
# entry, metainfo, icons and manual are in place and pass their validators,
# and the launcher, started from another folder, opens the game's window; 'q'
# ends it with status 0.
set -euo pipefail
build_dir=$3
. "$(dirname "$0")/lib/window.bash"
work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT

prefix="$work/games prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

app=io.github.brinehop.Brinehop
data="$prefix/share/games/brinehop"
for file in games/brinehop lib/games/brinehop/brinehop; do
  [ -x "$prefix/$file" ] || fail "$file missing or not executable"
done
for name in icon sea3 sky2 penguin-low2 fish3 seabird ice2 title; do
  [ -s "$data/data/images/$name.png" ] || fail "data/images/$name.png missing"
done
for name in music.it burp.wav gulp.wav splash.wav; do
  [ -s "$data/data/sounds/$name" ] || fail "data/sounds/$name missing"
done
# The title's demo, a recording this build's game plays back as it was made.
[ -s "$data/data/demo.rep" ] || fail "data/demo.rep missing"
(cd "$data" && "$prefix/lib/games/brinehop/brinehop" --verify data/demo.rep) >"$work/demo.log" 2>&1 ||
  fail "the installed demo does not verify: $(cat "$work/demo.log")"
[ -L "$data/font.ttf" ] || fail "font.ttf should be a symbolic link"
[ "$(readlink "$data/font.ttf")" = /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ] ||
  fail "font.ttf links to $(readlink "$data/font.ttf")"
for size in 32 48 64 128; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ "$(identify -format '%w %h' "$icon")" = "$size $size" ] || fail "no ${size}x${size} icon"
done

desktop="$prefix/share/applications/$app.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "desktop entry categories"
grep -qx "Icon=$app" "$desktop" || fail "desktop entry icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" ||
  fail "appstreamcli validate: metainfo"

manual="$prefix/share/man/man6/brinehop.6"
warnings=$(groff -man -ww -z "$manual" 2>&1) || fail "groff cannot format the manual"
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
text=$(groff -man -Tutf8 "$manual" 2>/dev/null)
for key in RETURN ESC SPACE LEFT RIGHT UP DOWN; do
  grep -q "$key" <<<"$text" || fail "the manual does not mention $key"
done

# The launcher is run by its path from an unrelated folder, as a menu would.
mkdir "$work/elsewhere"
start_display
use_flip_probe "$work/game.flips"
(cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy exec env "${flip_probe_env[@]}" "$prefix/games/brinehop") >"$work/game.log" 2>&1 &
game_pid=$!
wait_for_window || true
[ -n "$window" ] || { cat "$work/game.log" >&2; fail "the launcher did not open the game's window"; }
wait_passes 25
press q
# Waited for here, not in a subshell: only the shell that started the game can
# collect its exit status.
for _ in $(seq 600); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end after 'q'"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" = 0 ] || { cat "$work/game.log" >&2; fail "'q' should end the game with status 0, got $status"; }
echo "installed tree: ok"
