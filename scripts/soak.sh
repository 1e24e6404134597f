#!/usr/bin/env bash
# The soak run: random play in the headless runner for SECONDS of the wall clock (one
# hour: 3600), checking resident memory and the voices at the end. Builds what it needs
# in build/ first. SEED repeats a run.
#   scripts/soak.sh 300 [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: scripts/soak.sh SECONDS [SEED]" >&2; exit 2; }
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-6}" --target soak sonaris >/dev/null
build/tests/soak build/sonaris build/tmp/soak "$@"
