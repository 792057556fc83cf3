#!/usr/bin/env bash
# Runs the cross-built test programs (scripts/windows/build.sh) under Wine
# with CTest, in a private Wine prefix with offscreen widgets, leaving out
# the tests labelled "linux-only"; the Linux demo server, which some of them
# start, is the native one from build/. Then installs the setup program
# silently into a fresh prefix and checks that the installed velmora.exe shows
# its sign-in screen against the demo server (scripts/windows/installed_smoke.sh),
# and the setup program, the uninstaller and the MSI meet a running VELMORA,
# upgrades, downgrades and both scopes (scripts/windows/setup_checks.sh).
#   scripts/windows/test.sh [ctest arguments, e.g. -R test_auth]
set -euo pipefail
cd "$(dirname "$0")/../.."

prefix=${VELMORA_MINGW_PREFIX:-/opt/velmora-mingw}
qt=$prefix/qt-6.4.2
wine=/usr/lib/wine/wine64

[ -f build-windows/build.ninja ] || bash scripts/windows/build.sh
cmake --build build-windows --parallel "$(nproc)"
# The native demo server the programs under Wine start, and the screenshot tool.
cmake --build build --target velmora-demo-server screenshot >/dev/null 2>&1 || {
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build --target velmora-demo-server screenshot
}

# Windows keeps the local zone in its settings, and Wine takes it from TZ.
# Every Windows program Wine starts writes its zone into the prefix's
# registry, where Qt reads the system's zone: programs running side by side
# must agree on it, or one sees another's zone halfway through a test.
export TZ=Europe/Berlin

sandbox=$(mktemp -d)
trap '"${wine%64}server" -k 2>/dev/null || true; rm -rf "$sandbox"' EXIT
export WINEPREFIX="$sandbox/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# What the programs load: the Qt DLLs (which find their plugins) and the MinGW runtime, where
# they are, as Windows paths on Wine's drive Z: (the Linux root).
windows_path() { echo "Z:${1//\//\\}"; }
runtime=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
export WINEPATH="$(windows_path "$qt/bin");$(windows_path "$runtime");$(windows_path /usr/x86_64-w64-mingw32/lib)"
"$wine" wineboot --init >/dev/null 2>&1 || true
# Wine passes no QT_* variable of the Linux environment to Windows programs:
# offscreen widgets, and the fonts they draw with (Debian's DejaVu), are
# asked for in the prefix's own environment instead.
qt_environment() {
    "$wine" reg add 'HKCU\Environment' /v "$1" /d "$2" /f >/dev/null 2>&1
}
qt_environment QT_QPA_PLATFORM offscreen
qt_environment QT_QPA_FONTDIR "$(windows_path /usr/share/fonts/truetype/dejavu)"
# Wine starts a Linux program a Windows program names, as Windows would an
# .exe: the tests start the native demo server and openssl.
export VELMORA_DEMO_SERVER="$(windows_path "$PWD/build/server/velmora-demo-server")"
export VELMORA_LINUX_OPENSSL="$(windows_path /usr/bin/openssl)"
export CTEST_OUTPUT_ON_FAILURE=1

status=0
ctest --test-dir build-windows --label-exclude linux-only --output-on-failure \
    --timeout 600 -j2 "$@" || status=$?
# Wine cannot end the Linux programs it started: the demo servers, whose
# data is in this run's Wine prefix, are ended here.
pkill -f "velmora-demo-server .*$sandbox" 2>/dev/null || true
if [ $# -eq 0 ]; then
    bash scripts/windows/installed_smoke.sh || status=1
    bash scripts/windows/setup_checks.sh || status=1
fi
exit $status
