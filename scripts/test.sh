#!/usr/bin/env bash
# Set-up, build and run every test. SANITIZE=1 builds into build-asan with ASan+UBSan.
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
