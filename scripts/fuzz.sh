#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan) into build-fuzz and runs each.
#   scripts/fuzz.sh 30              every target for 30 seconds
#   scripts/fuzz.sh runs=1000000    every target for a million executions
#   scripts/fuzz.sh 30 wav midi     only those targets
# The seed corpora in fuzz/corpus/<name>/ are read, never written: what a run finds goes
# to a scratch folder. A crash, hang or sanitizer report leaves its input in
# build-fuzz/findings/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: scripts/fuzz.sh SECONDS|runs=N [TARGET...]" >&2; exit 2; }
LIMIT=$1; shift
case "$LIMIT" in
  runs=*) FLAG="-runs=${LIMIT#runs=}" ;;
  *[!0-9]*|"") echo "fuzz: SECONDS must be a whole number or runs=N, got '$LIMIT'" >&2; exit 2 ;;
  *) FLAG="-max_total_time=$LIMIT" ;;
esac
scripts/setup.sh
BUILD=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONARIS_FUZZ=ON >/dev/null
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do n=$(basename "$f" _fuzz.cpp); TARGETS+=("$n"); done
fi
mkdir -p "$BUILD/findings"
if ! cmake --build "$BUILD" -j "${JOBS:-6}" --target "${TARGETS[@]/%/_fuzz}" >"$BUILD/findings/build.log" 2>&1; then
  tail -n 40 "$BUILD/findings/build.log" >&2
  echo "fuzz: building the fuzzers failed (whole log: $BUILD/findings/build.log)" >&2
  exit 1
fi
status=0
for t in "${TARGETS[@]}"; do
  scratch=$(mktemp -d)
  log="$BUILD/findings/$t.log"
  # -timeout: one input that takes a second is a hang; -rss_limit_mb: a parser must not
  # grow without bound on a small input.
  if "$BUILD/fuzz/${t}_fuzz" "$FLAG" -timeout=1 -rss_limit_mb=1024 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t-" \
       "$scratch" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz: $t: $runs executions, no finding"
  else
    echo "fuzz: $t FAILED (log: $log)" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
