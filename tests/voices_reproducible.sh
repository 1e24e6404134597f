#!/usr/bin/env bash
# The voices are made at build time and must come out the same on every build: runs
# the generator again into a fresh directory and compares every file byte for byte
# with the build's own. Usage: voices_reproducible.sh VOICEGEN BUILT_DIR SCRATCH_DIR
set -euo pipefail
voicegen=$1 built=$2 scratch=$3
rm -rf "$scratch"
"$voicegen" "$scratch"
count=0
for f in "$built"/*.wav "$built"/bass/*.wav "$built"/upper/*.wav; do
  cmp "$f" "$scratch/${f#"$built"/}"
  count=$((count + 1))
done
rm -rf "$scratch"
# C2# to C7# in each of the three reed banks.
[ "$count" -eq 183 ] || { echo "expected 183 voices in $built, found $count"; exit 1; }
