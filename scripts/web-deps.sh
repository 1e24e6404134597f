#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, FreeType, SDL2_ttf, SDL2_image,
# SQLite) from Debian's own source packages with emscripten, once: the result lands in
# a cache folder named after their versions, outside any build folder, so a rebuild of
# the app never rebuilds them. Prints the folder (the prefix to build against) on its
# last line. Emscripten's ports cannot be used: Debian freezes its cache.
#
#   scripts/web-deps.sh            # build what is missing, print the prefix
#   SONARIS_WEB_CACHE=DIR ...      # another cache root (default ~/.cache/sonaris-web)
set -euo pipefail
cd "$(dirname "$0")/.."

CACHE_ROOT="${SONARIS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sonaris-web}"
JOBS=$(nproc 2>/dev/null || echo 2)
PACKAGES=(libsdl2 freetype libsdl2-ttf libsdl2-image sqlite3)
log() { echo "web-deps: $*" >&2; }

# A source list of our own, so the system's lists stay as they are.
APT_DIR="$CACHE_ROOT/apt"
mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$CACHE_ROOT/src"
uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
uri="${uri:-http://deb.debian.org/debian}"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat >"$APT_DIR/sources.sources" <<EOF
Types: deb-src
URIs: $uri
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
APT_OPTS=(-o "Dir::Etc::SourceList=$APT_DIR/sources.sources" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache" -o APT::Sandbox::User=root)

version_of() { apt-cache "${APT_OPTS[@]}" showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'; }
if [ -z "$(ls "$APT_DIR/lists" 2>/dev/null | grep -v partial)" ] || [ -z "$(version_of libsdl2)" ]; then
  apt-get "${APT_OPTS[@]}" -qq update >&2
fi
key=""
declare -A VERSION
for p in "${PACKAGES[@]}"; do
  v=$(version_of "$p")
  [ -n "$v" ] || { log "no source package $p"; exit 1; }
  VERSION[$p]=$v
  key+="${p}-${v}_"
done
emver=$(emcc --version 2>/dev/null | head -1 | grep -o '[0-9]\+\.[0-9]\+\.[0-9]\+' | head -1)
key="${key}emcc-${emver}"
key=$(echo "$key" | tr ':~+' '---')
PREFIX="$CACHE_ROOT/$key"
if [ -f "$PREFIX/.done" ]; then
  echo "$PREFIX"
  exit 0
fi
log "building the browser's libraries into $PREFIX"
rm -rf "$PREFIX"
mkdir -p "$PREFIX"
WORK=$(mktemp -d "$CACHE_ROOT/build.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# Unpacked source folder of package $1 (download-only, then dpkg-source -x by hand:
# apt-get source would want dpkg-dev's build dependencies otherwise unneeded).
fetch() {
  local p=$1 v=${VERSION[$1]} dir="$CACHE_ROOT/src/$1-${VERSION[$1]}"
  if [ ! -d "$dir" ]; then
    (cd "$CACHE_ROOT/src" && apt-get "${APT_OPTS[@]}" -qq source --download-only "$p=$v" >&2)
    local dsc
    dsc=$(ls "$CACHE_ROOT/src/${p}_"*.dsc | head -1)
    dpkg-source --no-check -x "$dsc" "$dir.tmp" >/dev/null
    mv "$dir.tmp" "$dir"
  fi
  echo "$dir"
}

EMCMAKE_COMMON=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF
                -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX")

cmake_lib() {  # name source-dir cmake-args...
  local name=$1 src=$2
  shift 2
  log "$name"
  emcmake cmake -S "$src" -B "$WORK/$name" "${EMCMAKE_COMMON[@]}" "$@" >"$WORK/$name.log" 2>&1 \
    && cmake --build "$WORK/$name" -j "$JOBS" >>"$WORK/$name.log" 2>&1 \
    && cmake --install "$WORK/$name" >>"$WORK/$name.log" 2>&1 \
    || { tail -n 40 "$WORK/$name.log" >&2; log "$name failed"; exit 1; }
}

# SDL2 without threads: a plain static host gives no shared memory.
cmake_lib sdl2 "$(fetch libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
cmake_lib freetype "$(fetch freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BROTLI=ON
cmake_lib sdl2_ttf "$(fetch libsdl2-ttf)" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2"
# PNG and JPEG through the stb decoder that SDL2_image carries in its own source.
cmake_lib sdl2_image "$(fetch libsdl2-image)" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG_SAVE=OFF

# SQLite: the source package has no amalgamation, its configure makes one (needs tclsh).
log "sqlite3"
src=$(fetch sqlite3)
mkdir -p "$WORK/sqlite"
(cd "$WORK/sqlite" && "$src/configure" --disable-tcl >"$WORK/sqlite.log" 2>&1 && make sqlite3.c >>"$WORK/sqlite.log" 2>&1 \
  && emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
       -DSQLITE_OMIT_WAL >>"$WORK/sqlite.log" 2>&1 \
  && emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h sqlite3ext.h "$PREFIX/include/") \
  || { tail -n 40 "$WORK/sqlite.log" >&2; log "sqlite3 failed"; exit 1; }

for p in "${PACKAGES[@]}"; do echo "$p ${VERSION[$p]}"; done >"$PREFIX/versions.txt"
touch "$PREFIX/.done"
log "done"
echo "$PREFIX"
