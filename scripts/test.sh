#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite inside a
# private D-Bus session with an unlocked gnome-keyring and offscreen widgets.
#   scripts/test.sh              the normal suite
#   scripts/test.sh --sanitize   the same, built with ASan and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
cmake_args=()
if [ "${1:-}" = "--sanitize" ]; then
    build_dir=build-sanitize
    cmake_args+=(-DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi

bash scripts/setup-deps.sh
# The compiler cache hashes paths relative to the checkout, so a fresh clone
# elsewhere (as CI makes) reuses what an earlier one compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"

export HOME="$sandbox/home"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export XDG_DATA_HOME="$sandbox/home/.local/share"
export XDG_CONFIG_HOME="$sandbox/home/.config"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

dbus-run-session -- bash -c '
    set -euo pipefail
    # A throwaway login keyring in the temporary HOME, created unlocked.
    eval "$(printf "velmora-test" | gnome-keyring-daemon --daemonize --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    ctest --test-dir "$0" --output-on-failure --timeout 300 -j2
' "$build_dir"
