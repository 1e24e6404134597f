#!/usr/bin/env bash
# The browser build: builds the app as WebAssembly into build-web/ and serves the site
# (build-web/site/) on http://127.0.0.1:8080.
#
#   scripts/web.sh                  # build and serve on 127.0.0.1:8080
#   scripts/web.sh --port 9000      # another port
#   scripts/web.sh --host 0.0.0.0   # serve to the network (a phone on the same Wi-Fi)
#   scripts/web.sh --build-only     # build, do not serve
#
# The C libraries come from scripts/web-deps.sh (built once, cached by their versions);
# the icons are painted by the native icongen (built in build/ when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=8080
HOST=127.0.0.1
SERVE=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) PORT="${2:?--port needs a number}"; shift 2 ;;
    --host) HOST="${2:?--host needs an address}"; shift 2 ;;
    --build-only) SERVE=0; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (see scripts/web.sh --help)" >&2; exit 2 ;;
  esac
done
case "$PORT" in ''|*[!0-9]*) echo "web.sh: --port needs a number, not '$PORT'" >&2; exit 2 ;; esac

scripts/setup.sh
JOBS=$(nproc 2>/dev/null || echo 2)
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules,
# which a node from elsewhere does not look in by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
PREFIX=$(scripts/web-deps.sh | tail -n 1)

LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The icons of the manifest, painted by the native icongen.
if [ ! -x build/icongen ]; then
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null
  cmake --build build --target icongen -j "$JOBS" >/dev/null
fi
ICONS=build-web/icons
build/icongen "$ICONS"

emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DSONARIS_WEB_PREFIX="$PREFIX" \
  -DSONARIS_ICONS_DIR="$PWD/$ICONS" "${LAUNCHER[@]}" >/dev/null
cmake --build build-web -j "$JOBS"
echo "web.sh: the site is in build-web/site/" >&2
[ "$SERVE" = 1 ] || exit 0
echo "web.sh: serving on http://$HOST:$PORT/ (Ctrl-C stops)" >&2
exec python3 -m http.server "$PORT" --bind "$HOST" --directory build-web/site
