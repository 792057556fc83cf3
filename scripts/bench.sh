#!/usr/bin/env bash
# Builds the benchmarks in Release and prints one table: each figure, its
# reference measured in the same run, the ratio and the target. Exits
# non-zero when a target is missed. Not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh --bench
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release --parallel "$(nproc)" --target velmora_bench velmora empty_window empty_window_with_store page_on_screen large_answer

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

# Start-up, memory, scrolling and the page turn against a browser: whole
# programs, offscreen, inside a private D-Bus session with a throwaway keyring.
# Freshly linked programs' pages count as private until written back.
sync
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen dbus-run-session -- bash -c '
    eval "$(printf "velmora-bench" | gnome-keyring-daemon --daemonize --unlock --components=secrets)"
    python3 bench/measure_processes.py "$@"
' bash build-release/app/velmora build-release/bench/empty_window \
    build-release/bench/empty_window_with_store build-release/bench/page_on_screen \
    "$work/page.json" "$work/processes.json"

# Memory for one large answer, with its length declared and sent chunked, at
# 50, 100 and 200 MB: the table judges 200 MB, the plot shows all three.
: > "$work/large_memory.dat"
for megabytes in 50 100 200; do
    for mode in declared chunked; do
        out="$work/large_${megabytes}_$mode.txt"
        build-release/bench/large_answer "$megabytes" $([ $mode = chunked ] && echo --chunked) > "$out"
        echo "$megabytes $mode $(cat "$out")" >> "$work/large_memory.dat"
    done
done
cp "$work/large_200_declared.txt" "$work/large.txt"
cp "$work/large_200_chunked.txt" "$work/large_chunked.txt"

status=0
python3 bench/report.py "$work/bench.json" "$node_ms" "$work/processes.json" "$work/large.txt" \
    "$work/large_chunked.txt" "$work/phases.dat" || status=$?
gnuplot -e "data='$work/phases.dat'; out='docs/startup-phases.png'" bench/startup_phases.gp
echo "start-up phases plotted in docs/startup-phases.png"
gnuplot -e "data='$work/large_memory.dat'; out='docs/large-answer-memory.png'" bench/large_answer_memory.gp
echo "large-answer memory plotted in docs/large-answer-memory.png"
exit $status
