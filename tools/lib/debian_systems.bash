# Throwaway Debian systems made with debootstrap, for installing and building
# the package away from this machine's own system: the clean systems of
# tests/package/clean_install.sh, the arm64 build system of
# tools/release.sh arm64 and the arm64 system of tests/arm64/arm64_phase.sh.
# Sourced, as root, by a script that runs with set -euo pipefail.
#
# The caller may set before sourcing:
#   cache   where debootstrap's and apt's downloads are kept between runs
#           (build/clean-install-cache of the checkout by default)
#   tries   how many times a download is tried before it fails (3)
# and may define note() for its messages.
systems_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$systems_repo/tests/scripts/lib/classic_sdl.bash"  # debian_mirror
: "${cache:=$systems_repo/build/clean-install-cache}"
: "${tries:=3}"
declare -F note >/dev/null || note() { echo "$*"; }

# Runs a command in the system at $1 with a clean environment.
in_system() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# mount_system ROOT: what a system needs mounted to install and play in it.
# Its apt downloads are kept in the cache under the last part of ROOT's name.
mount_system() {
  local root=$1
  mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
  mountpoint -q "$root/sys" || mount -t sysfs sysfs "$root/sys"
  mountpoint -q "$root/dev" || mount --bind /dev "$root/dev"
  mountpoint -q "$root/dev/pts" || mount --bind /dev/pts "$root/dev/pts"
  mountpoint -q "$root/dev/shm" || mount -t tmpfs shm "$root/dev/shm"
  mountpoint -q "$root/tmp" || mount -t tmpfs -o mode=1777 tmp "$root/tmp"
  # The host's X sockets, where the Xvfb started later puts its own.
  [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
  mkdir -p "$root/tmp/.X11-unix"
  mountpoint -q "$root/tmp/.X11-unix" || mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  mkdir -p "$cache/${root##*/}/archives/partial"
  mountpoint -q "$root/var/cache/apt/archives" || mount --bind "$cache/${root##*/}/archives" "$root/var/cache/apt/archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# Every mount under the folder, deepest first.
unmount_all() {
  local folder=$1 point
  findmnt -rn -o TARGET | { grep -F "$folder/" || true; } | sort -r | while read -r point; do
    umount "$point" 2>/dev/null || umount -l "$point"
  done
}

# bootstrap RELEASE ROOT [ARCH]: debootstrap one minimal system (of ARCH,
# this machine's own by default), trying again after a failed download. A
# system of another architecture needs that architecture's programs run
# through the kernel (arm64_emulation_on).
bootstrap() {
  local release=$1 root=$2 arch=${3:-} start=$SECONDS try
  local arch_args=() key=$release
  [ -z "$arch" ] || { arch_args=(--arch "$arch"); key=$release-$arch; }
  mkdir -p "$cache/debootstrap/$key"
  for try in $(seq "$tries"); do
    if debootstrap --variant=minbase "${arch_args[@]}" --cache-dir="$cache/debootstrap/$key" \
      "$release" "$root" "$(debian_mirror)" >"$root.log" 2>&1; then
      note "$release${arch:+ ($arch)}: debootstrap took $((SECONDS - start)) s"
      return 0
    fi
    note "$release${arch:+ ($arch)}: debootstrap failed (try $try of $tries): $(grep -E '^[EW]:' "$root.log" | tail -n 2)"
    unmount_all "$root"
    rm -rf --one-file-system "$root"
    sleep 5
  done
  tail -n 20 "$root.log" >&2
  return 1
}

# apt_in_system ROOT LOG APT-GET-ARGS...: apt-get update and then the command
# in the system, tried again after a failed download; the output goes to LOG.
apt_in_system() {
  local root=$1 log=$2 try
  shift 2
  for try in $(seq "$tries"); do
    in_system "$root" apt-get -o Acquire::Retries=3 update >>"$log" 2>&1 &&
      in_system "$root" apt-get -o Acquire::Retries=3 "$@" >>"$log" 2>&1 && return 0
    note "${root##*/}: apt-get $1 failed (try $try of $tries): $(grep -E '^(E|W):' "$log" | tail -n 2)"
    sleep 5
  done
  tail -n 30 "$log" >&2
  return 1
}

# arm64 programs run by the kernel through qemu-aarch64-static, as a
# Raspberry Pi runs them, so that an arm64 system's own apt, dpkg and
# maintainer scripts can run in its chroot. The handler is registered with
# the F flag (the emulator opened now, found in any chroot) under a name of
# the game's own, and only when none that runs arm64 programs is registered
# already. Runs of the game's scripts may use it side by side (a test run and
# a benchmark, or test runs in chroots of different releases, which share
# the kernel's handlers): each holds a shared lock on binfmt_misc's status
# file while it uses the emulation, and arm64_emulation_off removes the
# game's handler only when no other run holds one, and never a handler of
# the system's own. binfmt_misc is mounted for the while when it was not.
arm64_binfmt_name=brinehop-aarch64
arm64_binfmt_lock=
arm64_binfmt_mounted=
arm64_elf_magic='7f454c460201010000000000000000000200b700'
arm64_emulation_on() {
  local binfmt=/proc/sys/fs/binfmt_misc entry qemu
  [ -z "$arm64_binfmt_lock" ] || return 0
  qemu=$(command -v qemu-aarch64-static) || { echo "qemu-aarch64-static is missing (qemu-user-static)" >&2; return 1; }
  if ! mountpoint -q "$binfmt"; then
    mount -t binfmt_misc binfmt_misc "$binfmt"
    arm64_binfmt_mounted=yes
  fi
  exec {arm64_binfmt_lock}<"$binfmt/status"
  flock -s "$arm64_binfmt_lock"
  for entry in "$binfmt"/*; do
    case ${entry##*/} in register | status) continue ;; esac
    grep -q "^magic $arm64_elf_magic" "$entry" 2>/dev/null && grep -q '^enabled' "$entry" &&
      grep -q '^flags:.*F' "$entry" && return 0
  done
  echo ":$arm64_binfmt_name:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:$qemu:F" \
    >"$binfmt/register"
}
arm64_emulation_off() {
  local binfmt=/proc/sys/fs/binfmt_misc last
  [ -n "$arm64_binfmt_lock" ] || return 0
  exec {arm64_binfmt_lock}<&-
  arm64_binfmt_lock=
  # The last run to let go: none holds a share (this run's children, which
  # hold its lock too, have ended by now).
  if [ -e "$binfmt/$arm64_binfmt_name" ]; then
    exec {last}<"$binfmt/status"
    if flock -x -n "$last"; then
      echo -1 >"$binfmt/$arm64_binfmt_name" 2>/dev/null || true
    fi
    exec {last}<&-
  fi
  if [ -n "$arm64_binfmt_mounted" ]; then
    umount "$binfmt" 2>/dev/null || true
    arm64_binfmt_mounted=
  fi
}
