#!/usr/bin/env bash
# Installs the Debian packages Sonaris builds and tests with, when any is missing.
# Prints one line per group it installs; the package manager's own output goes to a
# log file and is shown only when it fails.
set -euo pipefail

declare -A GROUPS_OF=(
  [build]="cmake g++ make pkg-config"
  [sdl]="libsdl2-dev libx11-dev libsdl2-ttf-dev fonts-dejavu-core libsdl2-image-dev"
  [libraries]="libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libsqlite3-dev"
  [tests]="libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev xvfb xauth"
  [midi]="librtmidi-dev libasound2-dev"
  # A JACK server of the tests' own (the quit-time benchmark, MIDI over JACK). JACK 2's
  # headers replace JACK 1's, which librtmidi-dev accepts either of: installed together
  # and without the recommended desktop tools, nothing else is removed.
  [jack]="jackd2 libjack-jackd2-dev"
  [packaging]="desktop-file-utils dpkg-dev file lintian"
  [fuzzing]="clang libclang-rt-14-dev"
  # The browser build and its tests: emscripten, tclsh for SQLite's amalgamation,
  # dpkg-source for Debian's source packages, the browser and node for puppeteer.
  [web]="emscripten tcl dpkg-dev chromium nodejs"
)
ORDER=(build sdl libraries midi jack tests packaging fuzzing)
# Groups installed without the packages they only recommend.
declare -A LEAN=([jack]=1 [packaging]=1)
# SONARIS_WEB=0: a quick native loop without the browser's tools.
[ "${SONARIS_WEB:-1}" = "0" ] || ORDER+=(web)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
LOG="${TMPDIR:-/tmp}/sonaris-setup.log"
updated=0
for group in "${ORDER[@]}"; do
  missing=()
  for p in ${GROUPS_OF[$group]}; do installed "$p" || missing+=("$p"); done
  # Some nodejs builds carry npm themselves; Debian's comes apart.
  if [ "$group" = web ] && ! command -v npm >/dev/null; then missing+=(npm); fi
  [ ${#missing[@]} -eq 0 ] && continue
  echo "setup: installing $group (${missing[*]})" >&2
  if [ $updated -eq 0 ]; then
    $SUDO apt-get update -qq >"$LOG" 2>&1 || { cat "$LOG" >&2; exit 1; }
    updated=1
  fi
  extra=()
  [ -n "${LEAN[$group]:-}" ] && extra=(--no-install-recommends)
  if ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${extra[@]}" "${missing[@]}" >>"$LOG" 2>&1; then
    tail -n 40 "$LOG" >&2
    echo "setup: installing $group failed (whole log: $LOG)" >&2
    exit 1
  fi
done
