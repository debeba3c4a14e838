#!/usr/bin/env bash
# Builds the Windows program (32- and 64-bit) with MinGW-w64 and runs every test of both
# builds under Wine: the core tests against the real registry, and the end-to-end tests of
# pastrel.exe inside a private Xvfb display with a tray host.
set -euo pipefail
cd "$(dirname "$0")/.."

werror=OFF
[ -n "${CI:-}" ] && werror=ON
jobs="$(nproc)"

for preset in win32 win64; do
    cmake --preset "$preset" -DPASTREL_WERROR=$werror >/dev/null
    cmake --build "build/$preset" -j"$jobs"
done

. tests/win32/wine_env.sh
trap wine_env_stop EXIT
wine_env_start

status=0
for preset in win32 win64; do
    echo "=== $preset under Wine"
    if ! ctest --test-dir "build/$preset" --output-on-failure </dev/null; then
        status=1
    fi
done
exit $status
