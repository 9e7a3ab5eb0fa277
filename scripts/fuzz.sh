#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds.
# Usage: bash scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-10}
cmake --preset fuzz >/dev/null
# Only the fuzz targets (and the libraries they use), not the tools and the demo folder.
targets=$(xargs -n1 basename < build/fuzz/fuzz-targets.txt)
cmake --build --preset fuzz -j "$(nproc)" --target $targets
status=0
for bin in $(cat build/fuzz/fuzz-targets.txt 2>/dev/null); do
  corpus=build/fuzz/corpus/$(basename "$bin")
  mkdir -p "$corpus"
  echo "fuzz: $(basename "$bin") for ${SECONDS_PER_TARGET}s"
  if ! "$bin" -max_total_time="$SECONDS_PER_TARGET" -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1; then
    echo "fuzz: $(basename "$bin") found a fault:"; tail -40 "$corpus.log"; status=1
  fi
done
exit $status
