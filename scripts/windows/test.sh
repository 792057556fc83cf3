#!/usr/bin/env bash
# Runs the cross-built test programs (scripts/windows/build.sh --tests) under
# Wine, in a private Wine prefix, with offscreen widgets; their loopback
# servers run inside the programs. Prints one line per program and exits
# non-zero when one fails.
#   scripts/windows/test.sh [name...]   only the named programs
set -euo pipefail
cd "$(dirname "$0")/../.."

prefix=${VELMORA_MINGW_PREFIX:-/opt/velmora-mingw}
qt=$prefix/qt-6.4.2
wine=/usr/lib/wine/wine64
tests=build-windows/tests

cmake -S . -B build-windows -DBUILD_TESTING=ON >/dev/null
cmake --build build-windows --parallel "$(nproc)"

# What the programs load, beside them.
mkdir -p "$tests/platforms" "$tests/tls" "$tests/styles"
for module in Core Gui Widgets Network Test Xml; do
    cp -u "$qt/bin/Qt6$module.dll" "$tests/"
done
cp -u "$qt/plugins/platforms/qoffscreen.dll" "$qt/plugins/platforms/qwindows.dll" "$tests/platforms/"
cp -u "$qt/plugins/tls/qschannelbackend.dll" "$tests/tls/"
cp -u "$qt"/plugins/styles/*.dll "$tests/styles/"
runtime=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
cp -u "$runtime/libstdc++-6.dll" "$runtime/libgcc_s_seh-1.dll" \
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$tests/"

sandbox=$(mktemp -d)
trap '"${wine%64}server" -k 2>/dev/null || true; rm -rf "$sandbox"' EXIT
export WINEPREFIX="$sandbox/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QT_QPA_PLATFORM=offscreen QT_FORCE_STDERR_LOGGING=1
"$wine" wineboot --init >/dev/null 2>&1 || true

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for program in "$tests"/test_*.exe; do
        names+=("$(basename "$program" .exe)")
    done
fi
failed=()
for name in "${names[@]}"; do
    start=$(date +%s)
    # Results into a file: Wine's console and Qt's stdout do not always meet.
    rm -f "$tests/$name.results.txt"
    if (cd "$tests" && timeout 600 "$wine" "$name.exe" -o "$name.results.txt",txt >/dev/null 2>&1); then
        echo "PASS $name ($(( $(date +%s) - start )) s)"
    else
        echo "FAIL $name ($(( $(date +%s) - start )) s)"
        tr -d '\r' <"$tests/$name.results.txt" 2>/dev/null | grep -E "^(FAIL!|   Actual|   Expected|QFATAL|Totals)" \
            | head -20 || true
        failed+=("$name")
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "failed under Wine: ${failed[*]}"; exit 1; }
