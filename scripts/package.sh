#!/usr/bin/env bash
# Builds the release packages into build/packages: the Debian package of the Linux program,
# the per-user Windows installer and a plain zip of the 32-bit exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >/dev/null
out=$PWD/build/packages
mkdir -p "$out"

cmake --preset linux >/dev/null
cmake --build build/linux -j"$(nproc)" >/dev/null
(cd build/linux && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/pastrel_*.deb)
echo "built $deb"
if command -v lintian >/dev/null; then
    lintian --no-tag-display-limit --suppress-tags \
        no-manual-page,no-changelog,initial-upload-closes-no-bugs,extended-description-is-probably-too-short \
        "$deb" || true
fi

cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$(nproc)" --target pastrel >/dev/null
exe=$PWD/build/win32/pastrel.exe
makensis -V2 -DEXE="$exe" -DOUTFILE="$out/pastrel-2.00-setup.exe" packaging/windows/pastrel.nsi
echo "built $out/pastrel-2.00-setup.exe"
rm -f "$out/pastrel-2.00-win32.zip"
(cd build/win32 && zip -q -9 "$out/pastrel-2.00-win32.zip" pastrel.exe)
echo "built $out/pastrel-2.00-win32.zip"
