#!/usr/bin/env bash
# Set-up, build and run every test. SANITIZE=1 builds into build-asan with ASan+UBSan;
# SONARIS_WEB=0 leaves out the browser build and its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
JOBS=$(nproc 2>/dev/null || echo 2)
if [ "${SANITIZE:-0}" = "1" ]; then
  BUILD=build-asan
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DSONARIS_SANITIZE=ON >/dev/null
else
  BUILD=build
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j "$JOBS"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
# The browser build and its cases in Chromium, after the native tests; not under the
# sanitizers (CI runs this script twice). SONARIS_WEB=0 skips them.
if [ "${SANITIZE:-0}" != "1" ] && [ "${SONARIS_WEB:-1}" != "0" ]; then
  scripts/web.sh --build-only
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  node tests/web/run.js
fi
