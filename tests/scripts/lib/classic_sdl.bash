# The classic SDL 1.2.15 library (Debian 12's libsdl1.2debian), unpacked into a
# folder of the build for the game to load through LD_LIBRARY_PATH, beside the
# system's sdl12-compat and without replacing it.

# classic_sdl_folder BUILD_DIR: prints the folder holding the classic
# libSDL-1.2.so.0, fetching and unpacking the package the first time for that
# build folder. Fails with the reason on standard error when apt knows no
# classic SDL 1.2 (Debian 13's archive has only sdl12-compat under that name)
# or cannot fetch it.
classic_sdl_folder() {
  local root="$1/classic-sdl"
  mkdir -p "$1"
  (
    # Scripts that run side by side fetch it once between them.
    flock 9
    [ -n "$(find "$root" -name libSDL-1.2.so.0 2>/dev/null)" ] && exit 0
    local version
    version=$(apt-cache madison libsdl1.2debian 2>/dev/null | awk -F' *[|] *' '$2 ~ /^1\.2\.15/ { print $2; exit }')
    if [ -z "$version" ]; then
      local known
      known=$(apt-cache madison libsdl1.2debian 2>/dev/null | awk -F' *[|] *' '{ printf " %s", $2 }')
      echo "apt knows no classic SDL 1.2.15 (libsdl1.2debian 1.2.15) here; it knows:${known:- no libsdl1.2debian at all (apt-get update?)}" >&2
      exit 1
    fi
    local download
    download=$(mktemp -d)
    # The archive is across the network: one more try before giving up.
    if ! (cd "$download" && { apt-get download -q "libsdl1.2debian=$version" >/dev/null 2>apt.err ||
      { sleep 2 && apt-get download -q "libsdl1.2debian=$version" >/dev/null 2>apt.err; }; }); then
      echo "apt-get download libsdl1.2debian=$version failed twice: $(tail -n 2 "$download/apt.err")" >&2
      rm -rf "$download"
      exit 1
    fi
    rm -rf "$root"
    dpkg-deb -x "$download"/libsdl1.2debian_*.deb "$root"
    rm -rf "$download"
    [ -n "$(find "$root" -name libSDL-1.2.so.0)" ] || { echo "the package libsdl1.2debian=$version holds no libSDL-1.2.so.0" >&2; exit 1; }
  ) 9>"$1/classic-sdl.lock" || return 1
  dirname "$(find "$root" -name libSDL-1.2.so.0 | head -n 1)"
}

# The libSDL-1.2.so.0 file the dynamic loader picks with no LD_LIBRARY_PATH.
system_sdl12_file() {
  local found
  found=$(/sbin/ldconfig -p | awk '$1 == "libSDL-1.2.so.0" && /x86-64/ { print $NF; exit }')
  [ -n "$found" ] && readlink -f "$found"
}
