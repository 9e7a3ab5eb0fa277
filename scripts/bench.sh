#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them all, printing each figure beside its aim.
# Usage: bash scripts/bench.sh [benchmark filter]
# The core's benchmarks use preset "bench" (Release, no user interface, no tests). The shell's
# own (the end-to-end flood of request 20 under Xvfb, the trouble-code table drawn) need the user
# interface: they use the release preset's tree, the one scripts/demo.sh builds, and are built
# and run only when the filter selects them (bash scripts/bench.sh 'Lookup' stays core-only).
# The aims are what a technician needs from the shell on an ordinary workshop PC; a figure that
# misses its aim is marked "MISSED" and the script ends with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

JOBS=${JOBS:-$(nproc)}
FILTER=${1:-.}
CORE=(vehicledata/bench_vehicledata catalogue/bench_catalogue_scan vci/bench_vci_download lookup/bench_lookup
      screens/bench_screens recordings/bench_recordings sessions/bench_sessions)
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$JOBS" --target "${CORE[@]##*/}" channel_roundtrip_bench

BIN=build/bench/tests/bench
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
export TORQWIN_IPC_NAMESPACE="torqwin-bench-$$"

for b in "${CORE[@]}"; do
  name=$(basename "$b")
  echo "running $name ..." >&2
  "$BIN/$b" --benchmark_filter="$FILTER" --benchmark_format=json --benchmark_out_format=json \
    --benchmark_out="$OUT/$name.json" >/dev/null
done
echo "running channel_roundtrip_bench ..." >&2
"$BIN/channel/channel_roundtrip_bench" > "$OUT/channel.txt"

selected() { [[ "$1" =~ $FILTER ]]; }
if selected BM_ShellFlood || selected ShellFloodKeys || selected BM_TroubleCodesDrawn; then
  UI=build/release
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$JOBS" --target torqwin torqwin_demo bench_flood_maker bench_screens_ui
  echo "running bench_screens_ui ..." >&2
  QT_QPA_PLATFORM=offscreen "$UI/tests/bench/screens_ui/bench_screens_ui" --benchmark_filter="$FILTER" \
    --benchmark_format=json --benchmark_out_format=json --benchmark_out="$OUT/bench_screens_ui.json" >/dev/null
  if selected BM_ShellFlood || selected ShellFloodKeys; then
    echo "running the flood of request 20 against the shell under Xvfb ..." >&2
    # Logs of the run stay in $UI/flood-bench for a look afterwards.
    bash tests/bench/flood/flood_bench.sh "$PWD/$UI/src/ui/app/torqwin" "$PWD/$UI/demo" \
      "$PWD/$UI/tests/bench/flood/bench_flood_maker" "$PWD/$UI/flood-bench"
    cp "$UI/flood-bench/flood.json" "$UI/flood-bench/flood_keys.json" "$OUT/"
  fi
fi

/usr/bin/python3 - "$OUT" <<'PY'
import json, os, re, sys

out = sys.argv[1]
# (benchmark name, figure, how it is read, aim, "max" or "min"). "time_<unit>" reads the wall
# time; "cpu_<unit>" the CPU time, for work on one thread that waits for nothing: on a machine
# shared with other work the wall time also counts what the others ran.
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
    # Live data: the core work of one refresh with unchanged keys (decode, compare the keys,
    # update the values, encode the answer; no file opened). A refresh every 5 ms leaves most of
    # the time to drawing.
    ("BM_LiveDataValueRefresh/20", "value refresh, 20 items, CPU (us)", "cpu_us", None, None),
    ("BM_LiveDataValueRefresh/300", "value refresh, 300 items, CPU (us)", "cpu_us", 20, "max"),
    # Trouble codes: 300 code rows looked up in the database (opened for the request), the list
    # filled; then the same with the table drawn (offscreen, 1024 x 640).
    ("BM_TroubleCodes300", "300 code rows looked up, CPU (ms)", "cpu_ms", 20, "max"),
    ("BM_TroubleCodesDrawn", "300 rows looked up + drawn, CPU (ms)", "cpu_ms", 20, "max"),
    ("BM_TroubleCodesDrawn", "the same, wall time (ms)", "time_ms", None, None),
    ("BM_LiveDataRefreshDrawn/20", "20 refreshed + cells drawn, CPU (us)", "cpu_us", None, None),
    # Replay shows a frame every 100 ms: a frame's core work stays under 1 % of that.
    ("BM_ReplayFrame", "replay frame, 20 channels, CPU (us)", "cpu_us", 1000, "max"),
    ("BM_ReplaySetUp", "replay set-up, 1,000 frames, CPU (ms)", "cpu_ms", 100, "max"),
    ("BM_ReadRecording", "read 1,000-frame recording, CPU (ms)", "cpu_ms", 100, "max"),
    # The record of a diagnosis costs the display channel nothing measurable: an event on the
    # user-interface thread is built and queued within 2 us; the writer thread does the rest.
    ("BM_SessionScreenEvent", "screen event on the UI thread, CPU (ns)", "cpu_ns", 2000, "max"),
    ("BM_SessionCodesEvent300", "300-code list + screen, UI thread, CPU (us)", "cpu_us", None, None),
    ("BM_SessionWriteOneEvent", "writer: line + append + sync (us)", "time_us", None, None),
    # End to end: request 20 (20 items, values changing) flooded through the real channel to the
    # real shell, window shown under Xvfb; F10 pressed under the flood must come back in an
    # answer every time. Reaction times count from starting xdotool (an upper bound).
    ("BM_ShellFlood", "requests_per_s", "counter", 200, "min"),
    ("BM_ShellFlood", "keys_answered", "counter", None, None),
    ("ShellFloodKeys", "keys_pressed", "counter", 1, "min"),
    ("ShellFloodKeys", "keys_missed", "counter", 0, "max"),
    ("ShellFloodKeys", "reaction_median_ms", "counter", None, None),
    ("ShellFloodKeys", "reaction_worst_ms", "counter", None, None),
]
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
results = {}
for f in os.listdir(out):
    # A program none of whose benchmarks the filter selects leaves an empty file.
    if f.endswith(".json") and os.path.getsize(os.path.join(out, f)) > 0:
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
        clock, unit = kind.split("_")
        value = b["cpu_time" if clock == "cpu" else "real_time"] * scale[b["time_unit"]] / scale[unit]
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
