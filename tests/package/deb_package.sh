#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, installs it with
# dpkg into an empty root folder and starts the installed program offscreen.
#   deb_package.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/velmora_*.deb)

fail() { echo "FAIL: $*" >&2; exit 1; }

# Every dependency names a package installed here, or one that an installed
# package provides (first alternative).
provided=$(dpkg-query -W -f='${Provides}\n' | tr ',' '\n' | sed 's/(.*)//' | xargs -n1 | sort -u)
depends=$(dpkg-deb -f "$deb" Depends)
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
    name=$(echo "$entry" | sed 's/|.*//; s/(.*)//' | xargs)
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' \
        || grep -qx "$name" <<<"$provided" \
        || fail "dependency $name is not an installed or provided package"
done

# A real dpkg installation into an empty root with its own package database.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The empty root has no other packages, so only dependency complaints are forced past.
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 \
    || { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
dpkg --root="$root" -s velmora | grep -q '^Status: install ok installed' || fail "dpkg does not list velmora"

for file in usr/bin/velmora usr/bin/velmora-demo-server \
            usr/share/applications/velmora.desktop \
            usr/share/icons/hicolor/scalable/apps/velmora.svg; do
    [ -e "$root/$file" ] || fail "$file is not installed"
done
desktop-file-validate "$root/usr/share/applications/velmora.desktop"
grep -q '^Exec=velmora$' "$root/usr/share/applications/velmora.desktop" || fail "desktop entry does not start velmora"

version=$("$root/usr/bin/velmora" --version)
[[ "$version" == "velmora "* ]] || fail "unexpected --version output: $version"
"$root/usr/bin/velmora-demo-server" --help >/dev/null || fail "demo server does not start"

# The installed program opens its first window offscreen: it names each
# phase of its start, the last line when its first page is on the screen.
ready=$(QT_QPA_PLATFORM=offscreen VELMORA_REPORT_READY=1 timeout 60 \
    "$root/usr/bin/velmora" --server http://127.0.0.1:9 | tail -n 1)
[[ "$ready" == ready* ]] || fail "installed velmora did not show its window: $ready"
echo "installed $(basename "$deb") and started it: $ready"
