#!/usr/bin/env bash
# Provides the Windows (x86_64-w64-mingw32) cross toolchain, once per machine:
# Debian's MinGW-w64 compilers, NSIS and Wine (and what the Wine run needs:
# Xvfb, xdotool, fonts), and in a prefix outside the
# clone (/opt/velmora-mingw, or $VELMORA_MINGW_PREFIX) Qt 6.4.2 base and
# simdjson built from Debian's source packages against Debian's host Qt
# tools of the same version.
#
#   scripts/windows/setup-toolchain.sh
#
# With VELMORA_MINGW_ARCHIVE naming a prebuilt archive of that prefix
# (velmora-mingw64.tar.xz, checked against its sha256), the archive is
# unpacked instead of building (about half an hour on two cores).
set -euo pipefail
cd "$(dirname "$0")/../.."

prefix=${VELMORA_MINGW_PREFIX:-/opt/velmora-mingw}
archive_sha256=1d6c6b294b32cdbdf69321ec1319a97270fe86157d15561a16146e85550cf1e8
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools nsis wixl osslsigncode wine64 cmake ninja-build ccache
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-l10n-tools qcoro-qt6-dev
    librsvg2-bin icoutils zip xz-utils dpkg-dev
    xvfb xauth xdotool procps python3 fonts-dejavu-core openssl tinyproxy-bin)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' \
        || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

ready() { [ -f "$prefix/qt-6.4.2/lib/cmake/Qt6/qt.toolchain.cmake" ] \
    && [ -f "$prefix/simdjson-3.0.1/lib/cmake/simdjson/simdjson-config.cmake" ]; }
if ready; then
    echo "Windows toolchain ready in $prefix"
    exit 0
fi

if [ -n "${VELMORA_MINGW_ARCHIVE:-}" ] && [ -f "$VELMORA_MINGW_ARCHIVE" ]; then
    echo "$archive_sha256  $VELMORA_MINGW_ARCHIVE" | sha256sum -c --quiet -
    if [ "$prefix" != /opt/velmora-mingw ]; then
        echo "a prebuilt archive unpacks to /opt/velmora-mingw only" >&2
        exit 1
    fi
    $SUDO tar -C / -xJf "$VELMORA_MINGW_ARCHIVE"
    ready && { echo "Windows toolchain unpacked into $prefix"; exit 0; }
    echo "the archive did not hold the expected prefix" >&2
    exit 1
fi

# From source: Debian's source packages, built with ccache.
echo "Building Qt 6.4.2 and simdjson for Windows from Debian's sources (about 30 minutes)"
if ! grep -rqs '^deb-src .*bookworm' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    else
        echo "deb-src http://deb.debian.org/debian bookworm main" \
            | $SUDO tee /etc/apt/sources.list.d/velmora-deb-src.list >/dev/null
    fi
    $SUDO apt-get update -qq
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
$SUDO mkdir -p "$prefix"
$SUDO chown "$(id -u):$(id -g)" "$prefix"
toolchain="$prefix/toolchain-mingw64.cmake"
cat >"$toolchain" <<'CMAKE'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
CMAKE
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

(cd "$work" && apt-get source -qq qt6-base simdjson >/dev/null)
qtsrc=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
jsonsrc=$(find "$work" -maxdepth 1 -type d -name 'simdjson-*' | head -n 1)

# Without OpenGL the windows platform plugin of 6.4.2 does not build unless
# its dynamic-GL branch also asks for OpenGL.
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$qtsrc/src/plugins/platforms/windows/qwindowswindow.cpp"
cmake -S "$qtsrc" -B "$work/build-qt" -G Ninja "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_system_zlib=OFF -DINPUT_openssl=no -DFEATURE_schannel=ON \
    -DFEATURE_tabletevent=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix/qt-6.4.2" >/dev/null
cmake --build "$work/build-qt" --parallel "$(nproc)"
cmake --install "$work/build-qt" >/dev/null
# The installed toolchain file chain-loads the MinGW one where it now lives.
sed -i "s|set(__qt_initially_configured_toolchain_file \".*\")|set(__qt_initially_configured_toolchain_file \"$toolchain\")|" \
    "$prefix/qt-6.4.2/lib/cmake/Qt6/qt.toolchain.cmake"

cmake -S "$jsonsrc" -B "$work/build-simdjson" -G Ninja "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DSIMDJSON_DEVELOPER_MODE=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix/simdjson-3.0.1" >/dev/null
cmake --build "$work/build-simdjson" --parallel "$(nproc)"
cmake --install "$work/build-simdjson" >/dev/null
ready
echo "Windows toolchain built in $prefix"
