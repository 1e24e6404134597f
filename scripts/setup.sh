#!/usr/bin/env bash
# Installs the Debian packages Sonaris builds and tests with, when any is missing.
set -euo pipefail
PKGS=(cmake g++ make pkg-config
      libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libsdl2-image-dev
      libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libsqlite3-dev
      libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev xvfb xauth)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >&2
fi
