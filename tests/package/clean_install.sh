#!/usr/bin/env bash
# The Debian package installed the way a user installs it, on clean systems:
# a minimal Debian 12 (bookworm) and a minimal Debian 13 (trixie), each made
# with debootstrap in a folder of its own.
#
# Each release installs a package built on that release, as Debian's own
# builders build one for each: a package links against its release's C
# library, and one built on Debian 13 asks for a newer glibc than Debian 12
# has. The release this machine runs gets the package built here (DEB below);
# the other gets one built inside a copy of its clean system made for the
# purpose (its build dependencies installed there, dpkg-buildpackage with
# nocheck: the unit tests ran here already). Debian 13 then also gets Debian
# 12's package, as a user who copies the .deb from an older system would.
# In each system, for each package:
# - `apt-get install ./brinehop_….deb` brings the dependencies from the
#   archive, and the SDL 1.2 it brings is sdl12-compat (libSDL-1.2 from the
#   sdl12-compat source package, SDL2 beside it in the running game);
# - /usr/games/brinehop, run as a plain user of that system on an Xvfb of this
#   machine (its X socket bound in), shows the title screen, and 'q' ends the
#   game with status 0;
# - `apt-get remove brinehop` leaves none of the package's files behind, and
#   none of its folders that were not there before and no other package owns.
#
#   clean_install.sh prepare FOLDER SOURCE.tar
#                                        debootstrap both systems into FOLDER,
#                                        and build the package from the source
#                                        tree in SOURCE.tar for each release
#                                        this machine does not run
#   clean_install.sh check FOLDER DEB    install the packages in both and check
#                                        them; DEB is the package built here
#   clean_install.sh cleanup FOLDER      unmount everything there and remove it
#   clean_install.sh all DEB             the three in one go, in a new folder,
#                                        building from the checkout's HEAD
#   clean_install.sh prepare-arm64 FOLDER
#                                        debootstrap a clean arm64 Debian 12
#                                        into FOLDER/bookworm-arm64, run
#                                        through qemu-aarch64-static
#   clean_install.sh check-arm64 FOLDER DEB
#                                        the arm64 package there: installed,
#                                        --version, every recording verified,
#                                        the title, 'q', removed
#                                        (tests/arm64/arm64_phase.sh)
#
# run-tests.sh starts "prepare" early, in the background, and calls "check"
# once the package is built, "cleanup" on every way out. A download that fails
# is tried again a few times before the test fails. The mirror is the one this
# machine's apt uses (BRINEHOP_DEBIAN_MIRROR overrides it). debootstrap's and
# apt's downloads are kept in build/clean-install-cache for the next run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
if [ "${1:-}" = all ] && [ -z "${BRINEHOP_SOURCE_TAR:-}" ]; then
  # The source for the other release's package, taken as the checkout's own
  # user (git refuses a repository of another user to root).
  BRINEHOP_SOURCE_TAR=$(mktemp /tmp/brinehop-source.XXXXXX.tar)
  "$repo/tools/source_tarball.sh" "$BRINEHOP_SOURCE_TAR" HEAD
  export BRINEHOP_SOURCE_TAR
fi
[ "$(id -u)" = 0 ] || exec sudo --preserve-env=BRINEHOP_SOURCE_TAR,BRINEHOP_DEBIAN_MIRROR "$0" "$@"
. "$repo/tests/scripts/lib/window.bash"
. "$repo/tests/package/title.bash"
releases=(bookworm trixie)  # oldest first
cache="$repo/build/clean-install-cache"
tries=3
host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

note() { echo "clean install: $*"; }

# in_system, mount_system, unmount_all, bootstrap.
. "$repo/tools/lib/debian_systems.bash"

# build_package RELEASE FOLDER SOURCE.tar: the package built on RELEASE, in
# FOLDER/build/RELEASE, a copy of its clean system taken before anything is
# installed there; leaves the .deb in FOLDER/packages/RELEASE. It builds at
# the lowest priority, beside the game's own builds.
build_package() {
  local release=$1 folder=$2 source=$3 start=$SECONDS try
  local root="$folder/build/$release" log="$folder/build/$release.log"
  mkdir -p "$folder/build" "$folder/packages/$release"
  cp -a --reflink=auto "$folder/$release" "$root"
  mount_system "$root"
  mkdir -p "$root/usr/src/brinehop"
  tar -x -C "$root/usr/src/brinehop" -f "$source"
  for try in $(seq "$tries"); do
    in_system "$root" apt-get -o Acquire::Retries=3 update >"$log" 2>&1 &&
      in_system "$root" apt-get -o Acquire::Retries=3 build-dep -y --no-install-recommends -P nocheck \
        /usr/src/brinehop >>"$log" 2>&1 && break
    note "$release: installing the build dependencies failed (try $try of $tries): $(grep -E '^(E|W):' "$log" | tail -n 2)"
    [ "$try" != "$tries" ] || { tail -n 30 "$log" >&2; return 1; }
    sleep 5
  done
  note "$release: build dependencies installed after $((SECONDS - start)) s"
  in_system "$root" sh -c 'cd /usr/src/brinehop &&
    DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" nice -n 19 dpkg-buildpackage -us -uc -b --build-profiles=nocheck' >>"$log" 2>&1 ||
    { tail -n 60 "$log" >&2; note "$release: dpkg-buildpackage failed"; return 1; }
  mv "$root"/usr/src/brinehop_*.deb "$folder/packages/$release/"
  unmount_all "$root"
  rm -rf --one-file-system "$root"
  note "$release: package built there after $((SECONDS - start)) s: $(basename "$folder/packages/$release"/brinehop_*.deb)"
}

# bootstrap_release RELEASE FOLDER SOURCE.tar: the clean system, and the
# release's own package when this machine runs another release.
bootstrap_release() {
  local release=$1 folder=$2 source=$3
  bootstrap "$release" "$folder/$release" || return 1
  [ "$release" = "$host_release" ] || build_package "$release" "$folder" "$source"
}

prepare() {
  local folder=$1 source=$2 release pids=() status=0 start=$SECONDS
  [ -f "$source" ] || fail "no source archive $source"
  mkdir -p "$folder"
  for release in "${releases[@]}"; do
    bootstrap_release "$release" "$folder" "$source" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  [ "$status" = 0 ] || fail "the clean systems or their packages could not be made"
  touch "$folder/prepared"
  note "both systems ready after $((SECONDS - start)) s"
}

# The package built on RELEASE: the one built here, or the one built in a
# system of that release.
package_for() {
  local release=$1 folder=$2 deb=$3
  if [ "$release" = "$host_release" ]; then
    echo "$deb"
  else
    ls "$folder/packages/$release"/brinehop_*.deb
  fi
}

# apt-get install ./the.deb in one system, as its root user would.
install_package() {
  local root=$1 deb=$2 try
  cp "$deb" "$root/tmp/"
  in_system "$root" sh -c 'find / -xdev -type d | sort' >"$root.dirs-before"
  for try in $(seq "$tries"); do
    in_system "$root" apt-get -o Acquire::Retries=3 update >"$root.apt.log" 2>&1 &&
      in_system "$root" sh -c "cd /tmp && apt-get -o Acquire::Retries=3 install -y ./$(basename "$deb")" \
        >>"$root.apt.log" 2>&1 && return 0
    note "${root##*/}: apt-get failed (try $try of $tries): $(grep -E '^(E|W):' "$root.apt.log" | tail -n 2)"
    sleep 5
  done
  tail -n 30 "$root.apt.log" >&2
  return 1
}

# What apt installed of SDL, one "package version" a line.
sdl_packages() {
  in_system "$1" dpkg-query -W -f '${db:Status-Abbrev} ${Package} ${Version}\n' 'libsdl1.2*' 'libsdl2*' |
    awk '$1 == "ii" { print $2, $3 }'
}

# The program a process runs, as this machine sees it: its executable, or for
# an arm64 program that the kernel runs through qemu's emulator (which puts
# itself and the path the program was started by before the program's
# arguments), that program in the system's root. The emulator is
# qemu-aarch64-static on Debian 12; on Debian 13 that name is a link to
# qemu-aarch64, itself static, which the kernel opened.
running_program() {
  local pid=$1 exe
  exe=$(readlink "/proc/$pid/exe")
  case $exe in
    */qemu-aarch64-static | */qemu-aarch64) realpath -ms "${root:-}$(tr '\0' '\n' <"/proc/$pid/cmdline" | sed -n 2p)" ;;
    *) echo "$exe" ;;
  esac
}

# Title, SDL library, 'q' in the system at $1.
play() {
  local root=$1 release=${1##*/} sdl12 owner source
  start_display
  in_system "$root" useradd --create-home player 2>/dev/null || true
  chroot --userspec=player:player "$root" /usr/bin/env -i PATH=/usr/games:/usr/bin:/bin HOME=/home/player \
    DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy /usr/games/brinehop >"$root.game.log" 2>&1 &
  game_pid=$!
  wait_for_window || true
  [ -n "$window" ] || { cat "$root.game.log" >&2; fail "$release: the installed game opened no window"; }
  [ "$(running_program "$game_pid")" = "$root/usr/lib/games/brinehop/brinehop" ] ||
    fail "$release: the running game is $(running_program "$game_pid")"

  # The SDL 1.2 the game loaded, and the package it came from.
  sdl12=$(grep -oE '/[^ ]*/libSDL-1\.2\.so[.0-9]*$' "/proc/$game_pid/maps" | head -n 1)
  [ -n "$sdl12" ] || fail "$release: the game has no libSDL-1.2 mapped"
  sdl12=${sdl12#"$root"}
  owner=$(in_system "$root" dpkg -S "$sdl12" | cut -d: -f1)
  source=$(in_system "$root" dpkg-query -W -f '${source:Package}' "$owner")
  note "$release: the game runs on $sdl12 from $owner (source $source)"
  [ "$source" = sdl12-compat ] || fail "$release: SDL 1.2 should be sdl12-compat, it is $owner ($source)"
  grep -qE '/libSDL2-2\.0\.so' "/proc/$game_pid/maps" || fail "$release: sdl12-compat runs without SDL2 mapped"

  sleep "${title_wait:-1.5}"
  screenshot "$root.title.png"
  check_title "$root.title.png" "$root/usr/share/games/brinehop/data/images"
  press q
  wait_game "${quit_wait:-5}"
  [ "$game_status" = 0 ] || { cat "$root.game.log" >&2; fail "$release: 'q' should end the game with 0, got $game_status"; }
  game_pid=
  stop_display
  xvfb_pid=
}

# apt-get remove leaves no file of the package, and no folder it brought.
remove_package() {
  local root=$1 deb=$2 release=${1##*/} left=()
  in_system "$root" apt-get remove -y brinehop >>"$root.apt.log" 2>&1 || fail "$release: apt-get remove failed"
  in_system "$root" dpkg-query -W -f '${db:Status-Abbrev}' brinehop 2>/dev/null | grep -q '^ii' &&
    fail "$release: brinehop is still installed"
  while read -r type path; do
    path=/${path#./}
    path=${path%/}
    [ -n "$path" ] || continue
    if [ "$type" = d ]; then
      # A folder may stay when it was there before the install (/usr/games
      # ...) or when a package that came with it owns it too (on Debian 13
      # the toolkit behind SDL brings the hicolor icon theme's folders).
      [ -d "$root$path" ] && ! grep -qxF "$path" "$root.dirs-before" &&
        ! in_system "$root" dpkg-query -S "$path" >/dev/null 2>&1 && left+=("$path/")
    elif [ -e "$root$path" ] || [ -L "$root$path" ]; then
      left+=("$path")
    fi
  done < <(dpkg-deb -c "$deb" | awk '{ print substr($1, 1, 1), $6 }')
  [ ${#left[@]} = 0 ] || fail "$release: apt-get remove left behind: ${left[*]}"
}

# Where the package came from, for the notes.
built_on() {
  local deb=$1 folder=$2
  case $deb in
    "$folder"/packages/*) echo "built in a clean $(basename "$(dirname "$deb")")" ;;
    *) echo "built here, on ${host_release:-this system}" ;;
  esac
}

check() {
  local folder=$1 deb=$2 release pids=() status=0 start own oldest
  [ -f "$folder/prepared" ] || fail "the clean systems in $folder were not prepared"
  [ -f "$deb" ] || fail "no package $deb"
  mounted_in=$folder  # global: the trap runs after this function has returned
  trap 'stop_display; unmount_all "$mounted_in"' EXIT
  start=$SECONDS
  for release in "${releases[@]}"; do
    own=$(package_for "$release" "$folder" "$deb") || fail "no package built on $release"
    mount_system "$folder/$release"
    install_package "$folder/$release" "$own" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  [ "$status" = 0 ] || fail "apt-get could not install the package"
  note "installing in both took $((SECONDS - start)) s"
  oldest=$(package_for "${releases[0]}" "$folder" "$deb")
  for release in "${releases[@]}"; do
    start=$SECONDS
    own=$(package_for "$release" "$folder" "$deb")
    note "$release: $(basename "$own"), $(built_on "$own" "$folder"); apt installed $(sdl_packages "$folder/$release" | paste -sd, | sed 's/,/, /g')"
    play "$folder/$release"
    remove_package "$folder/$release" "$own"
    if [ "$release" != "${releases[0]}" ]; then
      # The oldest release's package on this newer one.
      install_package "$folder/$release" "$oldest" || fail "$release: apt-get could not install ${releases[0]}'s package"
      note "$release: ${releases[0]}'s package, $(built_on "$oldest" "$folder"), installed too"
      play "$folder/$release"
      remove_package "$folder/$release" "$oldest"
    fi
    note "$release: ok (playing and removing took $((SECONDS - start)) s)"
  done
}

# The arm64 package on a clean arm64 Debian 12, its programs run by the
# kernel through qemu-aarch64-static (arm64_emulation_on, which the caller
# may have done already for the whole of its run). The system is FOLDER/arm64
# (its apt cache bookworm-arm64).
prepare_arm64() {
  local folder=$1 start=$SECONDS
  mkdir -p "$folder"
  trap arm64_emulation_off EXIT
  arm64_emulation_on
  bootstrap bookworm "$folder/bookworm-arm64" arm64 || fail "the arm64 system could not be made"
  in_system "$folder/bookworm-arm64" true || fail "the arm64 system's programs do not run"
  touch "$folder/prepared-arm64"
  note "arm64: the system ready after $((SECONDS - start)) s"
}

# In the arm64 system: the package brings its dependencies, says its version,
# verifies every recording of tests/replays and its own demo, shows the title
# under Xvfb (the game's window on this machine's X server), ends with
# status 0 on 'q', and goes again without a trace.
check_arm64() {
  local folder=$1 deb=$2 root=$1/bookworm-arm64 start=$SECONDS version said recording verified=0
  [ -f "$folder/prepared-arm64" ] || fail "the arm64 system in $folder was not prepared"
  [ -f "$deb" ] || fail "no package $deb"
  [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "$deb is not an arm64 package"
  mounted_in=$folder
  trap 'stop_display; unmount_all "$mounted_in"; arm64_emulation_off' EXIT
  arm64_emulation_on
  mount_system "$root"
  install_package "$root" "$deb" || fail "arm64: apt-get could not install the package"
  note "arm64: $(basename "$deb") installed in $((SECONDS - start)) s; apt installed $(sdl_packages "$root" | paste -sd, | sed 's/,/, /g')"
  in_system "$root" useradd --create-home player 2>/dev/null || true
  as_player() {
    chroot --userspec=player:player "$root" /usr/bin/env -i PATH=/usr/games:/usr/bin:/bin HOME=/home/player \
      SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@"
  }
  version=$(sed -n 's/^project(Brinehop VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
  said=$(as_player /usr/games/brinehop --version) || fail "arm64: --version failed: $said"
  [ "$said" = "Brinehop $version" ] || fail "arm64: --version printed \"$said\", not \"Brinehop $version\""
  mkdir -p "$root/tmp/replays"
  cp "$repo"/tests/replays/*.rep "$root/tmp/replays/"
  for recording in "$root"/tmp/replays/*.rep "$root"/usr/share/games/brinehop/data/demo.rep; do
    recording=${recording#"$root"}
    said=$(as_player /usr/games/brinehop --verify "$recording" 2>&1) ||
      fail "arm64: --verify $recording ended with status $?: $said"
    grep -q 'every level ended as recorded' <<<"$said" || fail "arm64: $recording: $said"
    verified=$((verified + 1))
  done
  [ "$verified" = $(($(ls "$repo"/tests/replays/*.rep | wc -l) + 1)) ] || fail "arm64: only $verified recordings verified"
  note "arm64: says \"Brinehop $version\", $verified recordings verified (the demo among them)"
  # The emulated game starts and draws more slowly than a native one.
  title_wait=6 quit_wait=30 play "$root"
  remove_package "$root" "$deb"
  note "arm64: ok ($((SECONDS - start)) s)"
}

cleanup() {
  local folder=$1
  [ -d "$folder" ] || return 0
  # A debootstrap still running (run-tests.sh ended early): its whole group,
  # once it is sure that the group is still the one run-tests.sh started.
  local pid
  pid=$(cat "$folder/prepare.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && [ ! -f "$folder/prepared" ] && [ "$(ps -o pgid= -p "$pid" | tr -d ' ')" = "$pid" ]; then
    kill -- "-$pid" 2>/dev/null || true
    sleep 1
  fi
  unmount_all "$folder"
  findmnt -rn -o TARGET | grep -qF "$folder/" && fail "still mounted under $folder"
  rm -rf --one-file-system "$folder"
}

case "${1:-}" in
  prepare) prepare "$2" "$3" ;;
  check) check "$2" "$3" ;;
  cleanup) cleanup "$2" ;;
  prepare-arm64) prepare_arm64 "$2" ;;
  check-arm64) check_arm64 "$2" "$3" ;;
  all)
    deb=$(realpath "$2")
    folder=$(mktemp -d /var/tmp/brinehop-clean.XXXXXX)
    trap 'cleanup "$folder"; rm -f "$BRINEHOP_SOURCE_TAR"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    prepare "$folder" "$BRINEHOP_SOURCE_TAR"
    ("$0" check "$folder" "$deb")
    ;;
  *)
    echo "usage: $0 prepare FOLDER SOURCE.tar | check FOLDER DEB | cleanup FOLDER | all DEB |" \
      "prepare-arm64 FOLDER | check-arm64 FOLDER DEB" >&2
    exit 2
    ;;
esac
