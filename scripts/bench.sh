#!/usr/bin/env bash
# Builds the benchmarks in Release and prints one table: each figure, its
# reference measured in the same run, the ratio and the target. Exits
# non-zero when a target is missed. Not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release --parallel "$(nproc)" --target velmora_bench velmora empty_window page_on_screen large_answer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-release/bench/velmora_bench --write-page "$work/page.json"
build-release/bench/velmora_bench --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$work/bench.json" --benchmark_out_format=json >/dev/null

node_ms=""
if command -v node >/dev/null; then
    node_ms=$(node -e '
        const fs = require("fs");
        const text = fs.readFileSync(process.argv[1], "utf8");
        for (let i = 0; i < 5; i++) JSON.parse(text);
        const runs = 20, times = [];
        for (let i = 0; i < runs; i++) {
            const t = process.hrtime.bigint();
            JSON.parse(text);
            times.push(Number(process.hrtime.bigint() - t) / 1e6);
        }
        times.sort((a, b) => a - b);
        console.log(times[Math.floor(runs / 2)].toFixed(3));
    ' "$work/page.json")
fi

# Start-up: velmora to its login window against an empty Qt window, run
# alternately, inside a private D-Bus session with a throwaway keyring.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen dbus-run-session -- bash -c '
    eval "$(printf "velmora-bench" | gnome-keyring-daemon --daemonize --unlock --components=secrets)"
    python3 - "$1" "$2" "$3" "$4" "$5" <<"PY"
import os, subprocess, sys, time, json
velmora, empty, out, page_program, page = sys.argv[1:6]
env = dict(os.environ, VELMORA_REPORT_READY="1")
samples = {"velmora": [], "empty": []}
for round in range(12):
    for name, command in (("empty", [empty]), ("velmora", [velmora])):
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        line = process.stdout.readline()
        elapsed = (time.perf_counter() - start) * 1000
        process.wait(timeout=30)
        if round >= 2 and line.startswith("ready "):  # the first rounds warm the caches
            samples[name].append([elapsed] + [int(figure) for figure in line.split()[1:4]])
# Memory with the 1000-issue page on screen, against the empty window again.
samples["page"], samples["page_empty"] = [], []
for round in range(6):
    for name, command in (("page_empty", [empty]), ("page", [page_program, page])):
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        line = process.stdout.readline()
        process.wait(timeout=60)
        if round >= 1 and line.startswith("ready "):
            samples[name].append([0] + [int(figure) for figure in line.split()[1:4]])
# Scrolling the 1000-row grid a screen at a time: the worst and the median step.
samples["scroll"] = []
for round in range(5):
    process = subprocess.Popen([page_program, page, "--scroll"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=env, text=True)
    line = process.stdout.readline()
    process.wait(timeout=60)
    if line.startswith("scroll "):
        samples["scroll"].append([float(figure) for figure in line.split()[1:4]])
json.dump(samples, open(out, "w"))
PY
' bash build-release/app/velmora build-release/bench/empty_window "$work/startup.json" \
    build-release/bench/page_on_screen "$work/page.json"

# Memory for one 200 MB answer, with its length declared and sent chunked.
build-release/bench/large_answer 200 > "$work/large.txt"
build-release/bench/large_answer 200 --chunked > "$work/large_chunked.txt"

python3 - "$work/bench.json" "$node_ms" "$work/startup.json" "$work/large.txt" "$work/large_chunked.txt" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["benchmarks"]
node_ms = float(sys.argv[2]) if sys.argv[2] else None
median = {r["run_name"]: r["real_time"] for r in results if r.get("aggregate_name") == "median"}

def ms(name):
    return median[name]

rows, missed = [], []
def check(label, value, reference_label, reference, ratio_target=None, absolute_ms=None):
    ratio = value / reference if reference else float("nan")
    ok = True
    targets = []
    if ratio_target is not None:
        targets.append(f"<= {ratio_target}x")
        ok &= ratio <= ratio_target
    if absolute_ms is not None:
        targets.append(f"< {absolute_ms} ms")
        ok &= value < absolute_ms
    rows.append((label, f"{value:.3f} ms", reference_label, f"{reference:.3f} ms" if reference else "-",
                 f"{ratio:.2f}x" if reference else "-", ", ".join(targets), "ok" if ok else "MISSED"))
    if not ok:
        missed.append(label)

check("page load (1000 issues, 2 MB)", ms("BM_PageLoad"), "simdjson bare parse", ms("BM_PageLoad_Reference_BareParse"), 4)
if node_ms is not None:
    value = ms("BM_PageLoad")
    rows.append(("page load vs Node", f"{value:.3f} ms", "node JSON.parse", f"{node_ms:.3f} ms",
                 f"{value / node_ms:.2f}x", "< 1x", "ok" if value < node_ms else "MISSED"))
    if value >= node_ms:
        missed.append("page load vs Node")
check("sums (100k rows, 5k lines) + clipboard", ms("BM_Sums"), "read every row", ms("BM_Sums_Reference_ReadEveryRow"), 3, 20)
bound = ms("BM_Sums_Bound_ReadEveryText")
rows.append(("  (bound: read every text character)", f"{bound:.3f} ms", "sums against it", "-",
             f"{ms('BM_Sums') / bound:.2f}x", "not a target", ""))
check("Select All tick (1000 on page, 10k selected)", ms("BM_SelectAll_Tick"), "-", None, None, 5)
check("Select All untick", ms("BM_SelectAll_Untick"), "-", None, None, 5)
check("grid model, 1000 issues", ms("BM_GridBuild"), "-", None, None, 10)
check("grid sort by transaction date", ms("BM_GridSortByDate"), "-", None, None, 10)

startup = json.load(open(sys.argv[3]))
def med(name, i):
    return statistics.median(sample[i] for sample in startup[name]) if startup[name] else float("nan")
# Resident memory counts every shared library page in full; the unique set
# (private pages) is what VELMORA alone costs, the proportional set shares
# the libraries' pages out among the processes that map them.
for label, index, unit, target in (("start-up to login window", 0, "ms", 1.3),
                                   ("resident memory then", 1, "kB", None),
                                   ("unique memory then (USS)", 2, "kB", 1.5),
                                   ("proportional memory then (PSS)", 3, "kB", None)):
    value, reference = med("velmora", index), med("empty", index)
    ratio = value / reference
    ok = target is None or ratio <= target
    rows.append((label, f"{value:.1f} {unit}", "empty Qt window", f"{reference:.1f} {unit}", f"{ratio:.2f}x",
                 f"<= {target}x" if target else "not a target", ("ok" if ok else "MISSED") if target else ""))
    if not ok:
        missed.append(label)

if startup["scroll"]:
    steps = int(startup["scroll"][0][0])
    worst = statistics.median(sample[1] for sample in startup["scroll"])
    typical = statistics.median(sample[2] for sample in startup["scroll"])
    ok = worst <= 8
    rows.append((f"scroll 1000-row grid, worst of {steps} screens", f"{worst:.3f} ms", "median step",
                 f"{typical:.3f} ms", "-", "<= 8 ms (120 Hz)", "ok" if ok else "MISSED"))
    if not ok:
        missed.append("scrolling")

page_kb, page_empty_kb = med("page", 1), med("page_empty", 1)
above_mb = (page_kb - page_empty_kb) / 1024
ok = above_mb <= 40
rows.append(("memory, 1000-issue page on screen", f"{page_kb / 1024:.1f} MB", "empty Qt window",
             f"{page_empty_kb / 1024:.1f} MB", f"+{above_mb:.1f} MB", "<= +40 MB", "ok" if ok else "MISSED"))
if not ok:
    missed.append("memory with a page on screen")

for label, path in (("200 MB answer", sys.argv[4]), ("200 MB answer, chunked", sys.argv[5])):
    figures = open(path).read().split()
    answer, parsed, loaded = int(figures[1]), int(figures[3]), int(figures[5])
    for what, peak, target in (("read and parsed", parsed, 4.5), ("goods issues read", loaded, 6.5)):
        ratio = peak / answer
        ok = ratio <= target
        rows.append((f"{label}: peak, {what}", f"{peak / 2**20:.0f} MB", "answer size",
                     f"{answer / 2**20:.0f} MB", f"{ratio:.2f}x", f"<= {target}x", "ok" if ok else "MISSED"))
        if not ok:
            missed.append(f"{label}, {what}")

widths = [max(len(r[i]) for r in rows + [("what", "figure", "reference", "ref. figure", "ratio", "target", "")]) for i in range(7)]
header = ("what", "figure", "reference", "ref. figure", "ratio", "target", "")
for row in [header] + rows:
    print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)))
if missed:
    print("missed: " + ", ".join(missed))
    sys.exit(1)
PY
