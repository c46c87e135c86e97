#!/usr/bin/env bash
# The arm64 emulation's binfmt_misc handler (tools/lib/debian_systems.bash),
# shared by two runs side by side: the first run that needs it registers it,
# it stays while either uses it, and the last to let go removes it; a handler
# that was there before (the system's own) is left as it was. Two processes
# play the two runs, each told by a file when to let go. Needs root; the
# arm64 phase runs it before its own emulation is on.
#   tests/arm64/emulation_handler.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" = 0 ] || { echo "emulation_handler: needs root" >&2; exit 77; }
binfmt=/proc/sys/fs/binfmt_misc
# In a binfmt_misc of its own where the kernel gives one to a user namespace
# (Linux 6.7 and later, outside a chroot), so that the machine's handlers are
# not touched and none is there before; else on the machine's.
own="unshare --user --map-root-user --mount --pid --fork --mount-proc"
if [ -z "${BRINEHOP_OWN_BINFMT:-}" ] && $own sh -c "mount -t binfmt_misc binfmt_misc $binfmt" 2>/dev/null; then
  exec $own env BRINEHOP_OWN_BINFMT=yes sh -c "mount -t binfmt_misc binfmt_misc $binfmt && exec \"\$0\"" "$0"
fi
name=brinehop-aarch64
work=$(mktemp -d)
mounted=
runs=()
cleanup() {
  local run
  for run in a b; do touch "$work/$run.go"; done
  for run in "${runs[@]}"; do wait "$run" 2>/dev/null || true; done
  [ -z "$mounted" ] || umount "$binfmt" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL emulation_handler: $*" >&2; exit 1; }

# What was registered before: a handler for arm64 programs or none.
if ! mountpoint -q "$binfmt"; then
  mount -t binfmt_misc binfmt_misc "$binfmt"
  mounted=yes
fi
before=$(grep -l '^magic 7f454c460201010000000000000000000200b700' "$binfmt"/* 2>/dev/null || true)

# run NAME: a run that turns the emulation on, says so, and turns it off
# when told to.
run() {
  bash -c '. tools/lib/debian_systems.bash
    arm64_emulation_on
    touch "$1/$2.on"
    until [ -e "$1/$2.go" ]; do sleep 0.05; done
    arm64_emulation_off
    touch "$1/$2.off"' _ "$work" "$1" >"$work/$1.log" 2>&1 &
  runs+=($!)
}
wait_for() {
  for _ in $(seq 400); do [ -e "$work/$1" ] && return 0; sleep 0.05; done
  cat "$work"/*.log >&2
  fail "no $1"
}
present() { [ -e "$binfmt/$name" ]; }

run a
wait_for a.on
if [ -z "$before" ]; then present || fail "the first run registered no handler"; fi
run b
wait_for b.on
touch "$work/a.go"
wait_for a.off
if [ -z "$before" ]; then
  present || fail "the first run to end removed the handler the other still uses"
fi
touch "$work/b.go"
wait_for b.off
if [ -z "$before" ]; then
  ! present || fail "the last run to end left the handler registered"
  echo "emulation_handler: registered by the first run, kept while the second ran, removed by the last"
else
  for entry in $before; do [ -e "$entry" ] || fail "the handler there before, $entry, was removed"; done
  ! present || [[ " $before " == *" $binfmt/$name "* ]] || fail "a handler was added beside the one there before"
  echo "emulation_handler: the handler there before ($before) used and left as it was"
fi
