# The classic SDL 1.2.15 library (Debian 12's libsdl1.2debian), unpacked into a
# folder of the build for the game to load through LD_LIBRARY_PATH, beside the
# system's sdl12-compat and without replacing it.

# Debian 13 no longer has classic SDL 1.2 (its libsdl1.2debian is
# sdl12-compat), so there the library is Debian 12's package, fetched from the
# pool of the mirror apt uses and checked against the checksum below (Debian
# 12's archive lists it so): the library loads on Debian 13 as it is, its
# own dependencies being there under the same names of their libraries.
classic_sdl_deb=pool/main/libs/libsdl1.2/libsdl1.2debian_1.2.15+dfsg2-8_amd64.deb
classic_sdl_sha256=3961223ed968d7160b40c4949a689054d0e608c8729ea8961a90ae8e49f69f4d

# The Debian architecture of the game the tests run: this machine's, or
# BRINEHOP_GAME_ARCH's for a game cross-built for another (tests/CMakeLists.txt
# sets it; the arm64 game runs under qemu). Classic SDL is fetched for it.
game_arch() { echo "${BRINEHOP_GAME_ARCH:-$(dpkg --print-architecture)}"; }

# The Debian mirror this machine's apt uses (BRINEHOP_DEBIAN_MIRROR overrides it).
debian_mirror() {
  if [ -n "${BRINEHOP_DEBIAN_MIRROR:-}" ]; then
    echo "$BRINEHOP_DEBIAN_MIRROR"
    return
  fi
  local found
  found=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -E '^(deb|URIs:)[[:space:]]' | grep -oE 'https?://[^[:space:]]+/debian/?' | grep -v -- '-security' |
    head -n 1 || true)
  found=${found:-http://deb.debian.org/debian}
  echo "${found%/}"
}

# classic_sdl_folder BUILD_DIR: prints the folder holding the classic
# libSDL-1.2.so.0, fetching and unpacking the package the first time for that
# build folder: the 1.2.15 that apt knows, or else Debian 12's from the
# mirror's pool. Fails with the reason on standard error when neither can be
# had.
classic_sdl_folder() {
  local root="$1/classic-sdl"
  mkdir -p "$1"
  (
    # Scripts that run side by side fetch it once between them.
    flock 9
    [ -n "$(find "$root" -name libSDL-1.2.so.0 2>/dev/null)" ] && exit 0
    local version download arch package
    arch=$(game_arch)
    package=libsdl1.2debian:$arch
    version=$(apt-cache madison "$package" 2>/dev/null | awk -F' *[|] *' '$2 ~ /^1\.2\.15/ { print $2; exit }')
    download=$(mktemp -d)
    if [ -n "$version" ]; then
      # The archive is across the network: one more try before giving up.
      if ! (cd "$download" && { apt-get download -q "$package=$version" >/dev/null 2>apt.err ||
        { sleep 2 && apt-get download -q "$package=$version" >/dev/null 2>apt.err; }; }); then
        echo "apt-get download $package=$version failed twice: $(tail -n 2 "$download/apt.err")" >&2
        rm -rf "$download"
        exit 1
      fi
    else
      if [ "$arch" != amd64 ]; then
        echo "apt knows no classic SDL 1.2.15 here, and Debian 12's is fetched for amd64 only" >&2
        rm -rf "$download"
        exit 1
      fi
      local url
      url="$(debian_mirror)/$classic_sdl_deb"
      # apt's own downloader checks the file against the checksum.
      if ! { /usr/lib/apt/apt-helper download-file "$url" "$download/${classic_sdl_deb##*/}" \
        "SHA256:$classic_sdl_sha256" >"$download/apt.err" 2>&1 ||
        { sleep 2 && /usr/lib/apt/apt-helper download-file "$url" "$download/${classic_sdl_deb##*/}" \
          "SHA256:$classic_sdl_sha256" >"$download/apt.err" 2>&1; }; }; then
        echo "apt knows no classic SDL 1.2.15 here, and Debian 12's $url could not be fetched twice: $(tail -n 2 "$download/apt.err")" >&2
        rm -rf "$download"
        exit 1
      fi
    fi
    rm -rf "$root"
    dpkg-deb -x "$download"/libsdl1.2debian_*.deb "$root"
    rm -rf "$download"
    [ -n "$(find "$root" -name libSDL-1.2.so.0)" ] || { echo "the package libsdl1.2debian ${version:-1.2.15+dfsg2-8} holds no libSDL-1.2.so.0" >&2; exit 1; }
  ) 9>"$1/classic-sdl.lock" || return 1
  dirname "$(find "$root" -name libSDL-1.2.so.0 | head -n 1)"
}

# The libSDL-1.2.so.0 file the dynamic loader picks with no LD_LIBRARY_PATH.
system_sdl12_file() {
  local found
  local tag=x86-64
  [ "$(game_arch)" != arm64 ] || tag=AArch64
  found=$(/sbin/ldconfig -p | awk -v tag="$tag" '$1 == "libSDL-1.2.so.0" && index($0, tag) { print $NF; exit }')
  [ -n "$found" ] && readlink -f "$found"
}
