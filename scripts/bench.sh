#!/usr/bin/env bash
# Builds the benchmarks optimised (preset "bench": Release, no user interface, no tests) and runs
# them all, printing each figure beside its aim. Usage: bash scripts/bench.sh [benchmark filter]
# The aims are what a technician needs from the shell on an ordinary workshop PC; a figure that
# misses its aim is marked "MISSED" and the script ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

JOBS=${JOBS:-$(nproc)}
FILTER=${1:-.}
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$JOBS" --target \
  bench_vehicledata bench_catalogue_scan bench_vci_download channel_roundtrip_bench bench_lookup

BIN=build/bench/tests/bench
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
export TORQWIN_IPC_NAMESPACE="torqwin-bench-$$"

for b in vehicledata/bench_vehicledata catalogue/bench_catalogue_scan vci/bench_vci_download lookup/bench_lookup; do
  name=$(basename "$b")
  echo "running $name ..." >&2
  "$BIN/$b" --benchmark_filter="$FILTER" --benchmark_format=json --benchmark_out_format=json \
    --benchmark_out="$OUT/$name.json" >/dev/null
done
echo "running channel_roundtrip_bench ..." >&2
"$BIN/channel/channel_roundtrip_bench" > "$OUT/channel.txt"

/usr/bin/python3 - "$OUT" <<'PY'
import json, os, re, sys

out = sys.argv[1]
# (benchmark name, figure, how it is read, aim, "max" or "min")
AIMS = [
    # A screen resolves dozens of ids per refresh: a hundred thousand a second is ample.
    ("BM_LookupIndexInMemory", "lookups/s", "counter", 1e5, "min"),
    ("BM_LookupTextCachedHit", "time per lookup (ns)", "time_ns", 1000, "max"),
    ("BM_LookupTextMiss", "time per lookup (ns)", "time_ns", 100000, "max"),
    ("BM_OpenDatabase", "open of a 20,000-entry table (us)", "time_us", 2000, "max"),
    ("BM_OpenLargeTable/whole_file:0", "open + lookup, 15 MB table (us)", "time_us", 5000, "max"),
    ("BM_OpenLargeTable/whole_file:1", "the same reading the whole file (us)", "time_us", None, None),
    ("BM_CatalogueScan", "scan of 900 makes (ms)", "time_ms", 1000, "max"),
    ("BM_SelectionPages", "selection pages (ms)", "time_ms", 50, "max"),
    ("BM_DownloadLinkBin64KiB/idle_us:200/pause_ms:10", "shell_cpu_share_pct", "counter", 25, "max"),
    ("BM_DownloadLinkBin64KiB/idle_us:200/pause_ms:10", "wall_ms", "counter", 10000, "max"),
    ("BM_DownloadLinkBin64KiB/idle_us:0/pause_ms:10", "wall_ms", "counter", None, None),
    ("BM_DownloadLinkBin64KiB/idle_us:200/pause_ms:0", "wall_ms", "counter", None, None),
    ("BM_DownloadLinkBin64KiB/idle_us:0/pause_ms:0", "wall_ms", "counter", None, None),
    # The trouble-code lookup answers its first search within a blink.
    ("BM_TroubleCodeLoadAndSearch", "demo folder read + search (ms)", "time_ms", 200, "max"),
    ("BM_TroubleCodeSearch", "two searches while typing (us)", "time_us", 10000, "max"),
    ("BM_DictionaryLoadAndSearch", "dictionary read + search (ms)", "time_ms", 200, "max"),
]
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
results = {}
for f in os.listdir(out):
    if f.endswith(".json"):
        for b in json.load(open(os.path.join(out, f))).get("benchmarks", []):
            results[b["name"]] = b

missed = 0
print(f"{'benchmark':<50} {'figure':<38} {'value':>14} {'aim':>14}")
for name, figure, kind, aim, way in AIMS:
    # Names as given, or followed by options the benchmark adds ("/iterations:3/real_time").
    b = results.get(name) or next((r for n, r in results.items() if n.startswith(name + "/")), None)
    if b is None:
        continue
    if kind == "counter":
        value = b.get(figure)
    else:
        value = b["real_time"] * scale[b["time_unit"]] / scale[kind.split("_")[1]]
    aim_text = "-" if aim is None else ("<= " if way == "max" else ">= ") + f"{aim:,.0f}"
    ok = aim is None or (value <= aim if way == "max" else value >= aim)
    missed += not ok
    print(f"{name:<50} {figure:<38} {value:>14,.2f} {aim_text:>14}{'' if ok else '  MISSED'}")

text = open(os.path.join(out, "channel.txt")).read()
m = re.search(r"through the dispatcher:\s*([0-9.]+)", text)
if m:
    value = float(m.group(1))
    ok = value <= 1000
    missed += not ok
    print(f"{'channel_roundtrip_bench':<50} {'request 253 round trip (us)':<38} {value:>14,.2f} {'<= 1,000':>14}{'' if ok else '  MISSED'}")
r = re.search(r"ratio:\s*([0-9.]+)", text)
if r:
    print(f"{'channel_roundtrip_bench':<50} {'against the bare channel cycle (x)':<38} {float(r.group(1)):>14,.2f} {'-':>14}")
sys.exit(1 if missed else 0)
PY
