#!/usr/bin/env bash
# Installs every Debian package that building, testing and running VELMORA need.
# Only what is missing is installed; quiet when everything is already there.
# With --bench, also what only scripts/bench.sh needs: a browser to compare
# with and gnuplot for the start-up picture.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev
    qt6-l10n-tools libqt6svg6 libqt6sql6-sqlite qt6-qpa-plugins
    qcoro-qt6-dev qtkeychain-qt6-dev libsimdjson-dev nlohmann-json3-dev
    libbenchmark-dev libgl-dev openssl
    gnome-keyring libsecret-1-0 libsecret-tools dbus dbus-x11 xvfb xauth xdotool x11-utils
    libxcb-cursor0
    fonts-dejavu-core dpkg-dev desktop-file-utils clang libclang-rt-14-dev
    tinyproxy-bin librapidcheck-dev clang-format-15 clang-tidy-19
)
if [ "${1:-}" = "--bench" ]; then
    packages+=(chromium gnuplot-nox)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
