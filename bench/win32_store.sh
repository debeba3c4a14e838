#!/usr/bin/env bash
# The store-bound work of the Windows program on Wine's registry: one read, the popup's
# menu build, save_all and delete with 30, 300 and 3000 snippets.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset win32 -B build/win32-bench -DPASTREL_BENCH=ON -DPASTREL_TESTS=OFF >/dev/null
cmake --build build/win32-bench -j"$(nproc)" --target pastrel_registry_bench >/dev/null
export WINEPREFIX=$PWD/build/wineprefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all LANG=C.UTF-8
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i </dev/null >/dev/null 2>&1
wine build/win32-bench/bench/pastrel_registry_bench.exe </dev/null 2>/dev/null | tr -d '\r'
