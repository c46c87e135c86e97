# The setups the benchmarks measure the game in, after tests/scripts/lib/window.bash:
#   compat         sdl12-compat (the system's SDL 1.2), the game's default path
#   compat-opengl  sdl12-compat on the old OpenGL path (SDL_RENDER_DRIVER=opengl,
#                  SDL_FRAMEBUFFER_ACCELERATION=1, set here)
#   classic        classic SDL 1.2.15 (Debian 12's), fetched into the build
#                  folder (tests/scripts/lib/classic_sdl.bash) and loaded through
#                  LD_LIBRARY_PATH; left out, with the reason printed, where apt
#                  has none.
# choose_setups BUILD_DIR leaves them in the array setups.
choose_setups() {
  setups=(compat compat-opengl classic)
  local reason
  if ! classic_folder=$(classic_sdl_folder "$1" 2>&1); then
    reason=$classic_folder
    echo "classic SDL 1.2 left out: $reason"
    setups=(compat compat-opengl)
  fi
}

setup_label() {
  case $1 in
    compat) echo "sdl12-compat" ;;
    compat-opengl) echo "sdl12-compat, GL" ;;
    classic) echo "classic 1.2.15" ;;
  esac
}

# Exports what a setup runs with: the library's folder for start_game (which
# checks in /proc/PID/maps that the SDL 1.2 library meant is the one mapped)
# and the path's variables.
use_setup() {
  unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION GAME_LIBRARY_PATH
  case $1 in
    compat-opengl) export SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1 ;;
    classic) export GAME_LIBRARY_PATH=$classic_folder ;;
  esac
}
