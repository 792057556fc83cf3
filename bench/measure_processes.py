#!/usr/bin/env python3
"""The benchmarks that run whole programs, inside the private D-Bus session
and throwaway keyring that scripts/bench.sh sets up. Writes one JSON file.

    measure_processes.py VELMORA EMPTY_WINDOW EMPTY_WINDOW_WITH_STORE PAGE_ON_SCREEN PAGE.json OUT.json

- start-up: VELMORA, the empty Qt window and the empty window that then reads
  the credential store, started in turn; each prints a line per phase of its
  start and a last "ready <rss> <uss> <pss>" line, and the arrival of each
  line is timed from the launch.
- memory with the 1000-issue page on screen, against the empty window.
- scrolling the 1000-row grid a screen at a time.
- a page turn: the pager's next page in VELMORA against the same page fetched
  and shown by headless Chromium, both from one loopback server, alternately.
"""
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

velmora, empty, empty_with_store, page_program, page, out = sys.argv[1:7]
here = os.path.dirname(os.path.abspath(__file__))
env = dict(os.environ, VELMORA_REPORT_READY="1")
results = {}


def run_reporting(command):
    """Phase name -> milliseconds from launch, and the memory of the ready line."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=env, text=True)
    phases, memory = {}, None
    for line in process.stdout:
        words = line.split()
        if not words:
            continue
        phases[words[0]] = (time.perf_counter() - start) * 1000
        if words[0] == "ready":
            memory = [int(figure) for figure in words[1:4]]
            break
    process.wait(timeout=60)
    return phases, memory


# Start-up; the first two rounds warm the caches. Twenty-four measured
# rounds: a start is short, and the median of fewer moved by a tenth.
results["startup"] = {"velmora": [], "empty": [], "empty_with_store": []}
for round in range(26):
    for name, command in (("empty", [empty]), ("empty_with_store", [empty_with_store]),
                          ("velmora", [velmora])):
        phases, memory = run_reporting(command)
        if round >= 2 and memory:
            results["startup"][name].append({"phases": phases, "memory": memory})

# Memory with the 1000-issue page on screen, against the empty window again.
results["page_memory"] = {"velmora": [], "empty": []}
for round in range(6):
    for name, command in (("empty", [empty]), ("velmora", [page_program, page])):
        phases, memory = run_reporting(command)
        if round >= 1 and memory:
            results["page_memory"][name].append(memory)

# Scrolling the 1000-row grid a screen at a time: the worst and the median step.
results["scroll"] = []
for round in range(5):
    line = subprocess.run([page_program, page, "--scroll"], capture_output=True, env=env,
                          text=True, timeout=120).stdout
    if line.startswith("scroll "):
        results["scroll"].append([float(figure) for figure in line.split()[1:4]])

# A page turn in VELMORA against a browser, from the same server.
results["page_turn"] = {"velmora": [], "browser": []}
chromium = shutil.which("chromium")
with tempfile.TemporaryDirectory() as work:
    port_file = os.path.join(work, "port")
    server = subprocess.Popen([sys.executable, os.path.join(here, "browser", "page_server.py"),
                               page, port_file], stdout=subprocess.PIPE, text=True)
    try:
        for _ in range(100):
            if os.path.exists(port_file) and open(port_file).read():
                break
            time.sleep(0.05)
        url = "http://127.0.0.1:" + open(port_file).read()
        turns = 3
        for round in range(12):
            answer = subprocess.run([page_program, "--server", url, "--turns", str(turns)],
                                    capture_output=True, env=env, text=True, timeout=120).stdout
            results["page_turn"]["velmora"] += [float(line.split()[1]) for line in answer.splitlines()
                                                if line.startswith("turn ")]
            if not chromium:
                continue
            profile = os.path.join(work, f"profile{round}")
            browser = subprocess.Popen(
                [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-extensions", "--disable-background-networking",
                 f"--user-data-dir={profile}", "--window-size=1366,768",
                 f"{url}/compare.html?turns={turns}"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            ready, _, _ = select.select([server.stdout], [], [], 60)
            if ready:
                line = server.stdout.readline()
                results["page_turn"]["browser"] += [float(figure) for figure in line.split()[1:]]
            os.killpg(browser.pid, signal.SIGTERM)
            browser.wait(timeout=30)
    finally:
        server.terminate()
        server.wait()

json.dump(results, open(out, "w"))
