#!/usr/bin/env bash
# Runs clang-tidy (Debian's clang-tidy-19) with the checks in .clang-tidy
# over the program's own sources (src/, app/, server/), using the compile
# commands of the normal build (made if missing). Fails on any warning.
#   scripts/tidy.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

bash scripts/setup-deps.sh
if [ ! -f "$build_dir/compile_commands.json" ]; then
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
    cmake -S . -B "$build_dir" -G Ninja >/dev/null
fi
# Sources include headers Qt generates (moc, ui): they must exist first.
cmake --build "$build_dir" --parallel "$(nproc)" >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy-19 -p "$build_dir" -quiet -j "$(nproc)" "$PWD/(src|app|server)/" >"$log" 2>&1 || status=$?
warnings=$(grep -cE '(warning|error): ' "$log" || true)
if [ "$status" -ne 0 ] || [ "$warnings" -gt 0 ]; then
    grep -E -A3 '(warning|error): ' "$log" | head -n 200
    echo "clang-tidy: $warnings warning(s); see .clang-tidy"
    exit 1
fi
echo "clang-tidy: no warnings"
