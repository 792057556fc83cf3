#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo server on 127.0.0.1:8765
# (unless one is already listening there) and starts VELMORA against it.
# The server started here stops when VELMORA exits. Extra arguments go to
# VELMORA (for example --route bom).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target velmora velmora-demo-server

port=8765
server_pid=""
if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    log=$(mktemp)
    build/server/velmora-demo-server --port "$port" >"$log" 2>&1 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null || true; rm -f "$log"' EXIT
    for _ in $(seq 100); do
        grep -q "^http://127.0.0.1:$port$" "$log" && break
        if ! kill -0 "$server_pid" 2>/dev/null; then
            cat "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
    head -n 1 "$log"
fi

build/app/velmora --server "http://127.0.0.1:$port" "$@"
