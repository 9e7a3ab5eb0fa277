#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each in turn (one core), started from its
# seeds and from the corpus kept under build/fuzz/corpus/<target> by earlier runs.
# Usage: bash scripts/fuzz.sh [seconds-per-target] [target-name-pattern]
#   10 (the default, used by scripts/test.sh) is a short run. A long campaign, for example
#   `bash scripts/fuzz.sh 600`, also merges each corpus to its smallest covering set.
# Prints the rate of every target (inputs per second). A fault found is minimised and written to
# the target's "regressions" folder beside its sources, which CTest replays from then on; the
# script then ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-10}
PATTERN=${2:-}
MERGE_FROM_SECONDS=60
# A smaller quarantine than AddressSanitizer's default: freed memory is still held back for
# thousands of inputs, and each input costs far fewer page faults. Allocation stacks are not
# recorded: unwinding through a library built without frame pointers (jsoncpp, say) gives a new,
# meaningless stack for nearly every allocation, and the store of them grew without end (from
# 76 MB to 490 MB over 10 minutes of the online-answer target); recording none also makes every
# allocation cheaper (that target ran 14% faster). A fault found is replayed by CTest, whose build
# reports it with full allocation stacks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=0}
cmake --preset fuzz >/dev/null
# Only the fuzz targets (and the libraries and seed tools they use), not the demo folder.
targets=$(xargs -n1 basename < build/fuzz/fuzz-targets.txt)
cmake --build --preset fuzz -j "$(nproc)" --target $targets
status=0
for bin in $(cat build/fuzz/fuzz-targets.txt); do
  name=$(basename "$bin")
  [ -n "$PATTERN" ] && [[ "$name" != *$PATTERN* ]] && continue
  info=build/fuzz/fuzz-info/$name
  corpus=build/fuzz/corpus/$name
  seeds=build/fuzz/seeds/$name
  artifacts=build/fuzz/artifacts/$name/
  log=build/fuzz/logs/$name.log
  mkdir -p "$corpus" "$seeds" "$artifacts" "$(dirname "$log")"
  sourceDir=$(awk '$1 == "dir" { print $2 }' "$info")
  # The longest input that matters to the target, where it says (libFuzzer's 4 KiB otherwise).
  maxLen=$(awk '$1 == "max_len" { print "-max_len=" $2 }' "$info")
  awk '$1 == "seed" { print $2 }' "$info" | while read -r seed; do
    [ -f "$seed" ] && cp -f "$seed" "$seeds/"
  done
  echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
  # The rate is counted on the CPU time the target had (one core), so other work on the machine
  # does not lower it; libFuzzer's own figure (wall clock) is printed beside it.
  set +e
  cpu=$( { TIMEFORMAT='%U %S'; time "$bin" $maxLen -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -print_final_stats=1 \
             -artifact_prefix="$artifacts" "$corpus" "$seeds" >"$log" 2>&1; } 2>&1 )
  rc=$?
  set -e
  if [ $rc -eq 0 ]; then
    wall=$(awk '/stat::average_exec_per_sec/ { print $NF }' "$log")
    runs=$(awk '/stat::number_of_executed_units/ { print $NF }' "$log")
    rate=$(echo "$cpu" | awk -v runs="${runs:-0}" '{ t = $1 + $2; printf "%d", (t > 0 ? runs / t : 0) }')
    echo "fuzz: $name: $rate inputs/s on one core (${wall:-?}/s by the clock), ${runs:-?} inputs," \
         "corpus $(ls "$corpus" | wc -l) files"
    if [ "$SECONDS_PER_TARGET" -ge "$MERGE_FROM_SECONDS" ]; then
      merged=build/fuzz/corpus/$name.merged
      rm -rf "$merged" && mkdir -p "$merged"
      if "$bin" -merge=1 -timeout=10 "$merged" "$corpus" "$seeds" >"$log.merge" 2>&1; then
        rm -rf "$corpus" && mv "$merged" "$corpus"
        echo "fuzz: $name: corpus merged to $(ls "$corpus" | wc -l) files"
      fi
    fi
  else
    status=1
    echo "fuzz: $name found a fault:"
    tail -40 "$log"
    for crash in "$artifacts"crash-* "$artifacts"leak-* "$artifacts"timeout-* "$artifacts"oom-*; do
      [ -f "$crash" ] || continue
      kept=$sourceDir/regressions/$(basename "$crash").bin
      mkdir -p "$sourceDir/regressions"
      "$bin" -minimize_crash=1 -max_total_time=60 -timeout=10 -exact_artifact_path="$kept" "$crash" \
        >"$log.minimize" 2>&1 || true
      [ -f "$kept" ] || cp "$crash" "$kept"
      echo "fuzz: $name: the input is kept as $kept (replayed by CTest)"
      rm -f "$crash"
    done
  fi
done
exit $status
