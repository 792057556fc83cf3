#!/usr/bin/env bash
# Cross-builds VELMORA and its test programs for Windows into build-windows/
# with the prefix that scripts/windows/setup-toolchain.sh provides (CTest
# runs the tests there under Wine: scripts/windows/test.sh), lays out a runnable folder
# (velmora.exe, the Qt DLLs and plugins it loads, the MinGW runtime DLLs,
# the icon) and packs it two ways:
#   build-windows/velmora/                      the folder
#   build-windows/velmora-<version>-windows.zip the portable zip
#   build-windows/velmora-<version>-setup.exe   the setup program (NSIS)
#   build-windows/velmora-<version>-x64.msi     the MSI (wixl), for Group Policy and Intune
# With VELMORA_SIGN_PKCS12 naming a code-signing certificate (PKCS#12) and
# VELMORA_SIGN_PASSWORD its password, velmora.exe, the uninstaller, the setup
# program and the MSI are signed (scripts/windows/sign.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."

prefix=${VELMORA_MINGW_PREFIX:-/opt/velmora-mingw}
qt=$prefix/qt-6.4.2
bash scripts/windows/setup-toolchain.sh

# The compiler cache hashes paths relative to the checkout, so a fresh clone
# elsewhere (as CI makes) reuses what an earlier one compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-windows -G Ninja "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -Dsimdjson_DIR="$prefix/simdjson-3.0.1/lib/cmake/simdjson" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/windows/wine-test.sh" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build-windows --parallel "$(nproc)"

version=$(sed -n 's/^project(velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=build-windows/velmora
rm -rf "$dist"
mkdir -p "$dist/platforms" "$dist/styles" "$dist/tls" "$dist/imageformats"
cp build-windows/app/velmora.exe "$dist/"
for module in Core Gui Widgets Network; do
    cp "$qt/bin/Qt6$module.dll" "$dist/"
done
cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$qt"/plugins/styles/*.dll "$dist/styles/"
cp "$qt/plugins/tls/qschannelbackend.dll" "$dist/tls/"
cp "$qt"/plugins/imageformats/*.dll "$dist/imageformats/" 2>/dev/null || true
runtime=/usr/lib/gcc/x86_64-w64-mingw32/12-posix
cp "$runtime/libstdc++-6.dll" "$runtime/libgcc_s_seh-1.dll" \
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$dist/"

# The icon of the Start-menu entry and of Apps & features, as in velmora.exe.
cp build-windows/app/velmora.ico "$dist/"

# Shipped without debug sections and symbol tables (Debian's MinGW runtime
# and the Qt build keep them), which are of no use on a user's PC: what
# other modules link against is in the export tables, which stay. The
# folder goes from 69 MB to 31 MB.
find "$dist" \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
bash scripts/windows/sign.sh "$dist/velmora.exe"

zip=build-windows/velmora-$version-windows.zip
rm -f "$zip"
(cd build-windows && zip -qr "$(basename "$zip")" velmora)

# The uninstaller (NSIS) and uninstall.exe, which runs it from a copy.
uninstaller=build-windows/uninstaller.exe
makensis -V2 -DVERSION="$version" -DICON="$PWD/$dist/velmora.ico" -DOUTFILE="$PWD/$uninstaller" \
    packaging/windows/uninstall.nsi >/dev/null
launcher=build-windows/uninstall.exe
cp build-windows/app/uninstall.exe "$launcher"
x86_64-w64-mingw32-strip --strip-unneeded "$launcher"
bash scripts/windows/sign.sh "$uninstaller" "$launcher"
setup=build-windows/velmora-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSOURCE="$PWD/$dist" -DUNINSTALLER="$PWD/$uninstaller" \
    -DLAUNCHER="$PWD/$launcher" -DOUTFILE="$PWD/$setup" packaging/windows/velmora.nsi >/dev/null
bash scripts/windows/sign.sh "$setup"

# The MSI: wixl-heat lists the folder's files (those at its top first, so
# they share one directory entry), wixl builds it. wixl takes paths relative
# to where it runs.
msi=build-windows/velmora-$version-x64.msi
(cd build-windows && {
    find velmora -maxdepth 1 -type f | sort
    find velmora -mindepth 2 -type f | sort
} | wixl-heat --prefix velmora/ --component-group ProgramFiles --var var.SourceDir \
    --directory-ref INSTALLDIR --win64 >msi-files.wxs)
(cd build-windows && wixl -a x64 -D Version="$version" -D Win64=yes -D SourceDir=velmora \
    -o "$(basename "$msi")" ../packaging/windows/velmora.wxs msi-files.wxs)
bash scripts/windows/sign.sh "$msi"

echo "$dist"
echo "$zip"
echo "$setup"
echo "$msi"
