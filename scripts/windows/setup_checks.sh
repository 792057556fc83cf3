#!/usr/bin/env bash
# The setup program, the uninstaller and the MSI as an office's administrator
# and its users meet them, under Wine in a real X server with a fresh Wine
# prefix of its own:
#   - a silent setup or uninstall while VELMORA runs changes nothing and ends
#     with exit code 3; a second start leaves one VELMORA;
#   - an upgrade stays where and for whom it was installed; an install for
#     the other scope, or elsewhere with /D=, is refused with 5; a downgrade
#     is refused with 4 unless /AllowDowngrade;
#   - `uninstall.exe /S` returns with the folder gone;
#   - /AllUsers /SERVER= writes the machine policy, and removing VELMORA
#     removes it;
#   - the MSI installs and uninstalls silently, with its SERVER property;
#   - with VELMORA_SIGN_CA set (CI's throwaway certificate), every signed
#     file passes `osslsigncode verify`.
#   scripts/windows/setup_checks.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${INSIDE_X:-}" ]; then
    INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1366x768x24" bash "$0" "$@"
fi
wine=/usr/lib/wine/wine64
version=$(sed -n 's/^project(velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$PWD/build-windows/velmora-$version-setup.exe
msi=build-windows/velmora-$version-x64.msi

work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap '"${wine%64}server" -k 2>/dev/null; rm -rf "$work"' EXIT
"$wine" wineboot --init >/dev/null 2>&1 || true
fail() {
    echo "setup checks: $*" >&2
    exit 1
}
windows_path() { echo "Z:${1//\//\\}"; }
# Runs a command and fails unless it ends with the exit code `want`.
expect_exit() {
    local want=$1 got=0
    shift
    "$@" >/dev/null 2>&1 || got=$?
    [ "$got" -eq "$want" ] || fail "$(basename "$2") ${*:3}: exit code $got, expected $want"
}
reg_value() { # key value: the data, or nothing
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
user_entry='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\velmora'
machine_entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\velmora'
policy='HKLM\Software\Policies\VELMORA'
running() { pgrep -x velmora.exe >/dev/null; }

# The signatures, when the build signed (CI's throwaway certificate).
if [ -n "${VELMORA_SIGN_CA:-}" ]; then
    for file in build-windows/velmora/velmora.exe build-windows/uninstall.exe \
        build-windows/uninstaller.exe "$setup" "$msi"; do
        osslsigncode verify -CAfile "$VELMORA_SIGN_CA" -in "$file" >"$work/verify.out" 2>&1 ||
            fail "the signature of $file does not verify: $(cat "$work/verify.out")"
    done
    echo "setup checks: velmora.exe, uninstall.exe, the setup program and the MSI are signed and verify"
fi

# A fresh install for the current user.
expect_exit 0 "$wine" "$setup" /S
folder=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Programs/VELMORA' -type d | head -n 1)
[ -x "$folder/velmora.exe" ] && [ -f "$folder/uninstall.exe" ] || fail "nothing installed for the user"
[ "$(reg_value "$user_entry" Publisher)" = VELMORA ] || fail "the publisher is not VELMORA"
size=$(reg_value "$user_entry" EstimatedSize)
[ -n "$size" ] && [ $((size)) -gt 1000 ] || fail "Apps & features shows no size ($size)"
before=$(sha256sum "$folder/velmora.exe")

# VELMORA runs: a second start brings it forward and ends; setup and
# uninstall refuse and change nothing.
"$wine" "$folder/velmora.exe" --server http://127.0.0.1:9 >"$work/app.out" 2>&1 &
for _ in $(seq 300); do
    xdotool search --onlyvisible --name '^VELMORA$' >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool search --onlyvisible --name '^VELMORA$' >/dev/null 2>&1 ||
    fail "the installed VELMORA showed no window: $(tr -d '\r' <"$work/app.out")"
expect_exit 0 "$wine" "$folder/velmora.exe" --server http://127.0.0.1:8
sleep 1
[ "$(pgrep -c -x velmora.exe)" -eq 1 ] || fail "a second start left $(pgrep -c -x velmora.exe) VELMORAs running"
expect_exit 3 "$wine" "$setup" /S
expect_exit 3 "$wine" "$folder/uninstall.exe" /S
[ "$(sha256sum "$folder/velmora.exe")" = "$before" ] && [ -f "$folder/Qt6Core.dll" ] ||
    fail "a refused setup or uninstall changed the install"
[ -n "$(reg_value "$user_entry" InstallLocation)" ] || fail "a refused uninstall removed the entry"
pkill -x velmora.exe
for _ in $(seq 100); do running || break; sleep 0.1; done
! running || fail "VELMORA did not end"

# An upgrade stays in its place and scope.
expect_exit 0 "$wine" "$setup" /S
[ -z "$(reg_value "$machine_entry" InstallLocation)" ] || fail "an upgrade made an entry for everyone"
[ -x "$folder/velmora.exe" ] || fail "the upgrade did not stay in $folder"
expect_exit 5 "$wine" "$setup" /S /AllUsers
expect_exit 5 "$wine" "$setup" /S '/D=C:\Elsewhere\VELMORA'
[ ! -e "$WINEPREFIX/drive_c/Elsewhere" ] || fail "a refused /D= wrote files"

# A downgrade: over a newer install only with /AllowDowngrade.
makensis -V1 -DVERSION=99.0.0 -DSOURCE="$PWD/build-windows/velmora" \
    -DUNINSTALLER="$PWD/build-windows/uninstaller.exe" -DLAUNCHER="$PWD/build-windows/uninstall.exe" \
    -DOUTFILE="$work/newer-setup.exe" \
    packaging/windows/velmora.nsi >/dev/null
expect_exit 0 "$wine" "$work/newer-setup.exe" /S
[ "$(reg_value "$user_entry" DisplayVersion)" = 99.0.0 ] || fail "the newer setup did not upgrade"
expect_exit 4 "$wine" "$setup" /S
[ "$(reg_value "$user_entry" DisplayVersion)" = 99.0.0 ] || fail "a refused downgrade changed the install"
expect_exit 0 "$wine" "$setup" /S /AllowDowngrade
[ "$(reg_value "$user_entry" DisplayVersion)" = "$version" ] || fail "/AllowDowngrade did not install $version"

# The uninstaller returns when the files are gone; started as Apps & features
# and deployment tools start it, by its Windows path, and by a path on
# another drive (Z:, Wine's view of the Linux root).
quiet=$(reg_value "$user_entry" QuietUninstallString)
[ "$quiet" = "\"$(reg_value "$user_entry" InstallLocation)\\uninstall.exe\" /S" ] ||
    fail "the quiet uninstall command is $quiet"
expect_exit 0 "$wine" "$(reg_value "$user_entry" InstallLocation)\\uninstall.exe" /S
[ ! -e "$folder" ] || fail "uninstall.exe /S returned with $(ls "$folder" | tr '\n' ' ') left in $folder"
[ -z "$(reg_value "$user_entry" InstallLocation)" ] || fail "the uninstaller left the entry"

# /D= for a fresh install.
expect_exit 0 "$wine" "$setup" /S '/D=C:\Apps\VELMORA'
[ -x "$WINEPREFIX/drive_c/Apps/VELMORA/velmora.exe" ] || fail "/D= was not honoured"
expect_exit 0 "$wine" "$WINEPREFIX/drive_c/Apps/VELMORA/uninstall.exe" /S
[ ! -e "$WINEPREFIX/drive_c/Apps/VELMORA" ] || fail "the install in C:\\Apps was not removed"

# For everyone, with the server set for every user.
expect_exit 6 "$wine" "$setup" /S /SERVER=https://erp.example.com
expect_exit 0 "$wine" "$setup" /S /AllUsers /SERVER=https://erp.example.com
machine_folder="$WINEPREFIX/drive_c/Program Files/VELMORA"
[ -x "$machine_folder/velmora.exe" ] || fail "nothing installed in Program Files"
[ "$(reg_value "$policy" ServerUrl)" = https://erp.example.com ] || fail "/SERVER= wrote no policy"
expect_exit 5 "$wine" "$setup" /S /CurrentUser
expect_exit 0 "$wine" "$machine_folder/uninstall.exe" /S
[ ! -e "$machine_folder" ] || fail "the install for everyone was not removed"
[ -z "$(reg_value "$policy" ServerUrl)" ] || fail "the uninstaller left the policy it wrote"
[ -z "$(reg_value "$machine_entry" InstallLocation)" ] || fail "the uninstaller left the entry for everyone"

# The MSI.
expect_exit 0 "$wine" msiexec /i "$(windows_path "$PWD/$msi")" /qn SERVER=https://msi.example.com
[ -x "$machine_folder/velmora.exe" ] || fail "the MSI installed nothing in Program Files"
[ "$(reg_value "$policy" ServerUrl)" = https://msi.example.com ] || fail "the MSI's SERVER wrote no policy"
expect_exit 0 "$wine" msiexec /x "$(windows_path "$PWD/$msi")" /qn
[ ! -e "$machine_folder/velmora.exe" ] || fail "the MSI's uninstall left velmora.exe"
[ -z "$(reg_value "$policy" ServerUrl)" ] || fail "the MSI's uninstall left the policy"

echo "setup checks: running VELMORA respected, one VELMORA per user, upgrades in place," \
    "downgrade, other scope and /D= refused, uninstall waits, /SERVER= and the MSI work"
