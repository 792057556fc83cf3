#!/usr/bin/env python3
"""Prints scripts/bench.sh's table: each figure beside its reference from the
same run, the ratio and the target. Writes the start-up phases for the plot.
Exits 1 when a target is missed.

    report.py BENCH.json NODE_MS PROCESSES.json LARGE.txt LARGE_CHUNKED.txt PHASES.dat
"""
import json
import statistics
import sys

bench_file, node_text, processes_file, large_file, chunked_file, phases_file = sys.argv[1:7]
results = json.load(open(bench_file))["benchmarks"]
node_ms = float(node_text) if node_text else None
median = {r["run_name"]: r["real_time"] for r in results if r.get("aggregate_name") == "median"}
processes = json.load(open(processes_file))
rows, missed = [], []


def row(label, figure, reference_label, reference, ratio, target, ok):
    rows.append((label, figure, reference_label, reference, ratio, target,
                 "" if ok is None else ("ok" if ok else "MISSED")))
    if ok is False:
        missed.append(label)


def ratio_row(label, value, reference_label, reference, target, unit="ms"):
    ratio = value / reference
    row(label, f"{value:.3f} {unit}" if unit == "ms" else f"{value:.1f} {unit}", reference_label,
        f"{reference:.3f} {unit}" if unit == "ms" else f"{reference:.1f} {unit}", f"{ratio:.2f}x",
        f"<= {target}x" if target else "not a target", ratio <= target if target else None)


def absolute_row(label, value, limit):
    row(label, f"{value:.3f} ms", "-", "-", "-", f"< {limit} ms", value < limit)


ms = median.__getitem__
ratio_row("page load (1000 issues, 2 MB)", ms("BM_PageLoad"), "simdjson bare parse",
          ms("BM_PageLoad_Reference_BareParse"), 3)
ratio_row("  page load against the Qt way", ms("BM_PageLoad"), "QJsonDocument into the records",
          ms("BM_PageLoad_Reference_QJsonDocument"), 0.5)
if node_ms is not None:
    ratio_row("  page load against Node", ms("BM_PageLoad"), "node JSON.parse", node_ms, 0.5)
ratio_row("sums (100k rows, 5k lines) + clipboard", ms("BM_Sums"), "plain hash map of the texts",
          ms("BM_Sums_Reference_HashMap"), 1.5)
ratio_row("  sums against reading every row", ms("BM_Sums"), "read every row",
          ms("BM_Sums_Reference_ReadEveryRow"), None)
absolute_row("  sums, absolute", ms("BM_Sums"), 20)
row("  (bound: read every text character)", f"{ms('BM_Sums_Bound_ReadEveryText'):.3f} ms",
    "sums against it", "-", f"{ms('BM_Sums') / ms('BM_Sums_Bound_ReadEveryText'):.2f}x",
    "not a target", None)
absolute_row("Select All tick (1000 on page, 10k selected)", ms("BM_SelectAll_Tick"), 5)
absolute_row("Select All untick", ms("BM_SelectAll_Untick"), 5)
absolute_row("grid model, 1000 issues", ms("BM_GridBuild"), 10)
absolute_row("grid sort by transaction date", ms("BM_GridSortByDate"), 10)

startup = processes["startup"]


def phase(name, key):
    return statistics.median(sample["phases"][key] for sample in startup[name])


def memory(samples, index):
    return statistics.median(sample[index] for sample in samples)


ratio_row("start-up: first frame painted", phase("velmora", "frame"), "empty Qt window",
          phase("empty", "frame"), 1.3)
# Ready means the sign-in screen painted, which needs the credential store
# read first; the reference reads it too, once its empty window is painted.
ratio_row("start-up: sign-in screen ready", phase("velmora", "ready"),
          "empty window, then the store", phase("empty_with_store", "ready"), 1.5)
ratio_row("  sign-in screen ready against the empty window", phase("velmora", "ready"),
          "empty Qt window", phase("empty", "ready"), None)
# Resident memory counts every shared library page in full; the unique set
# (private pages) is what VELMORA alone holds, the proportional set shares
# the libraries' pages out among the processes that map them.
velmora_memory = [sample["memory"] for sample in startup["velmora"]]
empty_memory = [sample["memory"] for sample in startup["empty"]]
for label, index, target in (("resident memory then", 0, None), ("unique memory then (USS)", 1, 1.5),
                             ("proportional memory then (PSS)", 2, None)):
    ratio_row(label, memory(velmora_memory, index) / 1024, "empty Qt window",
              memory(empty_memory, index) / 1024, target, "MB")

page_memory = processes["page_memory"]
page_mb = memory(page_memory["velmora"], 0) / 1024
page_empty_mb = memory(page_memory["empty"], 0) / 1024
row("memory, 1000-issue page on screen", f"{page_mb:.1f} MB", "empty Qt window",
    f"{page_empty_mb:.1f} MB", f"+{page_mb - page_empty_mb:.1f} MB", "<= +40 MB",
    page_mb - page_empty_mb <= 40)

if processes["scroll"]:
    steps = int(processes["scroll"][0][0])
    worst = statistics.median(sample[1] for sample in processes["scroll"])
    typical = statistics.median(sample[2] for sample in processes["scroll"])
    row(f"scroll 1000-row grid, worst of {steps} screens", f"{worst:.3f} ms", "median step",
        f"{typical:.3f} ms", "-", "<= 8 ms (120 Hz)", worst <= 8)
else:
    row("scroll 1000-row grid", "no figure", "-", "-", "-", "<= 8 ms (120 Hz)", False)

turns = processes["page_turn"]
if turns["velmora"] and turns["browser"]:
    ratio_row(f"page turn to painted (median of {len(turns['velmora'])})",
              statistics.median(turns["velmora"]),
              f"headless Chromium (median of {len(turns['browser'])})",
              statistics.median(turns["browser"]), 0.5)
else:
    row("page turn to painted", "no figure", "headless Chromium", "-", "-", "<= 0.5x", False)

for label, path in (("200 MB answer", large_file), ("200 MB answer, chunked", chunked_file)):
    figures = open(path).read().split()
    answer, parsed, loaded = int(figures[1]), int(figures[3]), int(figures[5])
    for what, peak, target in (("parsed, issues passed over", parsed, 2), ("goods issues read", loaded, 2.5)):
        ratio = peak / answer
        row(f"{label}: peak, {what}", f"{peak / 2**20:.0f} MB", "answer size",
            f"{answer / 2**20:.0f} MB", f"{ratio:.2f}x", f"<= {target}x", ratio <= target)

header = ("what", "figure", "reference", "ref. figure", "ratio", "target", "")
widths = [max(len(r[i]) for r in rows + [header]) for i in range(7)]
for line in [header] + rows:
    print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(line)).rstrip())

# The phases of each start, as "row start end label" lines for gnuplot.
names = {"main": "libraries loaded", "application": "display connected", "frame": "first frame",
         "store": "credential store open", "ready": "first page ready"}
with open(phases_file, "w") as plot:
    for y, (name, title) in enumerate((("empty", "empty Qt window"),
                                       ("empty_with_store", "empty window, then the store"),
                                       ("velmora", "VELMORA"))):
        # In the order they came.
        keys = sorted((key for key in names if all(key in s["phases"] for s in startup[name])),
                      key=lambda key: phase(name, key))
        start = 0.0
        for key in keys:
            end = phase(name, key)
            colour = list(names).index(key)
            plot.write(f'{y} {start:.2f} {end:.2f} {colour} "{names[key]}" "{title}"\n')
            start = end

if missed:
    print("missed: " + ", ".join(missed))
    sys.exit(1)
