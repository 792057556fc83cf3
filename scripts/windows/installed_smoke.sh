#!/usr/bin/env bash
# The setup program as a user's PC in an office meets it, under Wine in a
# real X server with a fresh Wine prefix of its own: installs
# build-windows/velmora-<version>-setup.exe silently for everyone with the
# server as machine policy (/SERVER=; the user's own setting names another),
# starts the installed velmora.exe against the native demo server over
# HTTPS with a private certificate authority (--ca-cert), through a forward
# proxy that wants a password (tinyproxy; --proxy with the password in the
# URL), signs in by typing into its sign-in screen, checks that the server
# issued a token (so the sign-in screen worked end to end) and that the
# proxy carried the calls, then uninstalls silently with /RemoveUserData and
# checks the program's folder, the stored sign-in and the settings are gone.
# Screenshots of the sign-in screen and of the signed-in window go to
# build-windows/.
#   scripts/windows/installed_smoke.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${INSIDE_X:-}" ]; then
    INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1366x768x24" bash "$0" "$@"
fi
wine=/usr/lib/wine/wine64
version=$(sed -n 's/^project(velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=build-windows/velmora-$version-setup.exe

work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
server=""
app=""
proxy=""
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; [ -n "$server" ] && kill "$server" 2>/dev/null;
      [ -n "$proxy" ] && kill "$proxy" 2>/dev/null;
      "${wine%64}server" -k 2>/dev/null; rm -rf "$work"' EXIT
"$wine" wineboot --init >/dev/null 2>&1 || true
fail() { echo "installed program: $*" >&2; exit 1; }

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$work/cert.key" -out "$work/cert.pem" \
    >/dev/null 2>&1 || fail "openssl could not make a certificate"
build/server/velmora-demo-server --port 0 --data "$work/demo.sqlite" --reset \
    --tls-cert "$work/cert.pem" --tls-key "$work/cert.key" >"$work/server.out" 2>&1 &
server=$!
url=""
for _ in $(seq 100); do
    url=$(grep -m1 -o '^https://127\.0\.0\.1:[0-9]*$' "$work/server.out" || true)
    [ -n "$url" ] && break
    sleep 0.1
done
[ -n "$url" ] || fail "the demo server did not start: $(cat "$work/server.out")"

proxy_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/tinyproxy.conf" <<CONF
Port $proxy_port
Listen 127.0.0.1
Timeout 30
LogLevel Connect
LogFile "$work/tinyproxy.log"
ConnectPort ${url##*:}
BasicAuth office s3cret
CONF
tinyproxy -d -c "$work/tinyproxy.conf" >"$work/tinyproxy.out" 2>&1 &
proxy=$!

# For everyone, with the server set as the office's machine policy; the
# user's own setting names another server, which the policy overrides.
"$wine" "$setup" /S /AllUsers "/SERVER=$url" || fail "the setup program failed"
installed="$WINEPREFIX/drive_c/Program Files/VELMORA/velmora.exe"
[ -x "$installed" ] || fail "no velmora.exe in Program Files\\VELMORA"
"$wine" reg add 'HKCU\Software\velmora\velmora\server' /v url /d https://elsewhere.invalid /f \
    >/dev/null 2>&1

"$wine" "$installed" --ca-cert "Z:$work/cert.pem" \
    --proxy "http://office:s3cret@127.0.0.1:$proxy_port" >"$work/app.out" 2>&1 &
app=$!
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^VELMORA$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled VELMORA appeared: $(tr -d '\r' <"$work/app.out")"
sleep 2
QT_QPA_PLATFORM=xcb build/tests/screenshot build-windows/installed-sign-in.png

# The sign-in screen has the focus in its user name box.
xdotool windowfocus --sync "$window"
xdotool type --delay 50 demo
xdotool key Tab
xdotool type --delay 50 demo
xdotool key Return
tokens=0
for _ in $(seq 100); do
    tokens=$(python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM tokens").fetchone()[0])' \
        "$work/demo.sqlite" 2>/dev/null || echo 0)
    [ "$tokens" -gt 0 ] && break
    sleep 0.1
done
[ "$tokens" -gt 0 ] || fail "typing demo/demo into the sign-in screen did not sign in:" \
    "$(tr -d '\r' <"$work/app.out")"
grep -q "CONNECT 127.0.0.1:${url##*:} " "$work/tinyproxy.log" ||
    fail "the calls did not go through the proxy: $(cat "$work/tinyproxy.log")"
sleep 3
QT_QPA_PLATFORM=xcb build/tests/screenshot build-windows/installed-signed-in.png
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=""

# The stored sign-in is in Credential Manager; removing VELMORA with its
# user data removes it and the settings.
stored_sign_in() { "$wine" reg query 'HKCU\Software\Wine\Credential Manager' /s 2>/dev/null |
    tr -d '\r' | grep -c 'velmora/' || true; }
[ "$(stored_sign_in)" -gt 0 ] || fail "the sign-in was not kept in Credential Manager"
"$wine" 'C:\Program Files\VELMORA\uninstall.exe' /S /RemoveUserData || fail "the uninstaller failed"
[ ! -e "$(dirname "$installed")" ] || fail "VELMORA's folder is still there after uninstalling"
[ "$(stored_sign_in)" -eq 0 ] || fail "/RemoveUserData left the stored sign-in"
! "$wine" reg query 'HKCU\Software\velmora' >/dev/null 2>&1 || fail "/RemoveUserData left the settings"
echo "installed program: set up for everyone with the server as machine policy (over the" \
    "user's own setting), signed in against $url through the proxy, uninstalled with the" \
    "user's data; screenshots build-windows/installed-sign-in.png and installed-signed-in.png"
