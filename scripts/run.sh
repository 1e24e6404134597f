#!/usr/bin/env bash
# Set-up, release build, then play: the window where there is a display,
# otherwise the bundled demo rendered headless into demo.wav.
set -euo pipefail
HERE="$(pwd)"
cd "$(dirname "$0")/.."
scripts/setup.sh
# Only what it runs: the app and its voices (the tests and benchmarks are scripts/test.sh's).
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DSONARIS_TESTS=OFF -DSONARIS_BENCH=OFF >/dev/null
cmake --build build-release -j "$(nproc 2>/dev/null || echo 2)" --target sonaris voices
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build-release/sonaris "$@"
fi
build-release/sonaris --headless demo/phrase.scenario --data-dir "$HERE/.sonaris-demo" --audio-out "$HERE/demo.wav" >/dev/null
echo "No display found: played the demo headless into $HERE/demo.wav"
