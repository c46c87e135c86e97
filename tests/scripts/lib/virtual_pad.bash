# A virtual game controller for the game in a real window. tests/virtual_pad.cpp,
# preloaded into the game, attaches it to the SDL2 library under sdl12-compat
# as the game starts its joysticks, and moves its buttons and axes as a file
# tells it. Source after window.bash.

# use_virtual_pad BUILD_DIR FOLDER: the games started from now on get the
# controller, moved through FOLDER/pad. The game must ask for the fixed
# controller layout itself, so the player's setting of it is dropped.
use_virtual_pad() {
  local library=$1/tests/libvirtual_pad.so
  [ -f "$library" ] || fail "$library missing"
  export LD_PRELOAD=$library
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
  export BRINEHOP_PAD_COMMANDS=$2/pad
  : >"$BRINEHOP_PAD_COMMANDS"
  unset SDL12COMPAT_USE_GAME_CONTROLLERS
}

# check_virtual_pad LOG: once the game (its output in LOG) has started its
# joysticks, skips the script (77) where SDL2 could attach no virtual
# controller, and fails unless the game had asked for the fixed layout by then.
check_virtual_pad() {
  if grep -q '^virtual pad: unavailable' "$1"; then
    echo "SKIP: $(grep '^virtual pad: unavailable' "$1")"
    exit 77
  fi
  grep -q '^virtual pad: attached, layout 1$' "$1" ||
    fail "the game should ask for the controller layout before its joysticks start: $(cat "$1")"
}

# pad "button 0 1" or "axis 0 -32768": the controller's button or axis to a
# new state, with the game's window given the keyboard first.
pad() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  echo "$*" >>"$BRINEHOP_PAD_COMMANDS"
}

# tap_button N: button N pressed for 150 ms.
tap_button() {
  pad button "$1" 1
  sleep 0.15
  pad button "$1" 0
}
