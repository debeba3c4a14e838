#!/usr/bin/env bash
# Builds the release packages into build/packages: the Debian package of the Linux program,
# the per-user Windows installer and a plain zip of the 32-bit exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh >/dev/null
out=$PWD/build/packages
mkdir -p "$out"

cmake --preset linux >/dev/null
cmake --build build/linux -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
(cd build/linux && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/pastrel_*.deb)
echo "built $deb"
# An error lintian finds fails the build once the other packages are made.
lintian_status=0
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 --fail-on error --suppress-tags \
        initial-upload-closes-no-bugs,extended-description-is-probably-too-short \
        "$deb" || lintian_status=$?
fi

cmake --preset win32 >/dev/null
cmake --build build/win32 -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target pastrel >/dev/null
exe=$PWD/build/win32/pastrel.exe
# The version the build took from the changelog, written as the Windows record writes it
# ("2.00", "Varnock Pastrel 2.0").
record=$(sed -n 's/^#define PASTREL_VERSION_RECORD "\(.*\)"$/\1/p' build/win32/generated/pastrel_version.h)
product=$(sed -n 's/^#define PASTREL_PRODUCT_NAME "\(.*\)"$/\1/p' build/win32/generated/pastrel_version.h)
[ -n "$record" ] && [ -n "$product" ] || { echo "no version in build/win32/generated/pastrel_version.h" >&2; exit 1; }
makensis -V2 -DEXE="$exe" -DOUTFILE="$out/pastrel-$record-setup.exe" -DVERSION_RECORD="$record" \
    -DPRODUCT_NAME="$product" packaging/windows/pastrel.nsi
echo "built $out/pastrel-$record-setup.exe"
rm -f "$out/pastrel-$record-win32.zip"
(cd build/win32 && zip -q -9 "$out/pastrel-$record-win32.zip" pastrel.exe)
echo "built $out/pastrel-$record-win32.zip"
if [ "$lintian_status" -ne 0 ]; then
    echo "FAIL lintian found errors in $deb"
    exit 1
fi
