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
  [packaging]="desktop-file-utils dpkg-dev file"
)
ORDER=(build sdl libraries midi tests packaging)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
LOG="${TMPDIR:-/tmp}/sonaris-setup.log"
updated=0
for group in "${ORDER[@]}"; do
  missing=()
  for p in ${GROUPS_OF[$group]}; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && continue
  echo "setup: installing $group (${missing[*]})" >&2
  if [ $updated -eq 0 ]; then
    $SUDO apt-get update -qq >"$LOG" 2>&1 || { cat "$LOG" >&2; exit 1; }
    updated=1
  fi
  if ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >>"$LOG" 2>&1; then
    tail -n 40 "$LOG" >&2
    echo "setup: installing $group failed (whole log: $LOG)" >&2
    exit 1
  fi
done
