#!/usr/bin/env bash
# Set-up, release build, then play: the window where there is a display,
# otherwise the bundled demo rendered headless into demo.wav.
set -euo pipefail
HERE="$(pwd)"
cd "$(dirname "$0")/.."
scripts/setup.sh
# Only what it runs: the app and its voices (the tests and benchmarks are scripts/test.sh's).
# Quietly: a line of progress, and the compiler's words only when the build fails.
echo "run: building build-release/sonaris (the first build takes a few minutes)"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DSONARIS_TESTS=OFF -DSONARIS_BENCH=OFF >/dev/null
LOG="build-release/build.log"
if ! cmake --build build-release -j "$(nproc 2>/dev/null || echo 2)" --target sonaris voices >"$LOG" 2>&1; then
  grep -E "error|Error" "$LOG" | head -40 >&2
  echo "run: the build failed (whole log: $LOG)" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build-release/sonaris "$@"
fi
# The demo's settings and takes stay in the build folder, not in the current folder.
build-release/sonaris --headless demo/phrase.scenario --data-dir build-release/demo-data --audio-out "$HERE/demo.wav" >/dev/null
echo "No display found: played the demo headless into $HERE/demo.wav"
