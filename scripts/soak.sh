#!/usr/bin/env bash
# The soak run: random play in the headless runner for SECONDS of the wall clock (one
# hour: 3600), checking resident memory and the voices at the end; then the browser's:
# random fingers on the built site in Chromium for WEB_SOAK_SECONDS (ten minutes: 600),
# checking the tab's memory and the sound at the end. Builds what it needs in build/
# (and build-web/) first. SEED repeats a run. SONARIS_WEB=0 leaves the browser's out.
#   scripts/soak.sh 300 [SEED]
#   WEB_SOAK_SECONDS=60 scripts/soak.sh 30     # a short local run
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: scripts/soak.sh SECONDS [SEED]" >&2; exit 2; }
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-6}" --target soak sonaris >/dev/null
build/tests/soak build/sonaris build/tmp/soak "$@"
if [ "${SONARIS_WEB:-1}" != "0" ]; then
  scripts/web.sh --build-only >/dev/null
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  node tests/web/soak.js "${WEB_SOAK_SECONDS:-600}" ${2:+"$2"}
fi
