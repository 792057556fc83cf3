#!/usr/bin/env bash
# Installs what is missing, builds, and starts VELMORA. Extra arguments go to
# the client (for example --server https://erp.example.com).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target velmora
exec build/app/velmora "$@"
