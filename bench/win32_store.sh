#!/usr/bin/env bash
# The store-bound work of the Windows program on Wine's registry: one read, the popup's
# menu build, save_all and delete with 30, 300 and 3000 snippets.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
cmake --preset win32 -B build/win32-bench -DPASTREL_BENCH=ON -DPASTREL_TESTS=OFF >/dev/null
cmake --build build/win32-bench -j"$(nproc)" --target pastrel_registry_bench >/dev/null
. tests/win32/wine_env.sh
wine_prefix "$PWD/build/wineprefix"
out=$(wine build/win32-bench/bench/pastrel_registry_bench.exe </dev/null 2>/dev/null | tr -d '\r')
echo "$out"

# The summary rows: "N items: popup build A ms (naive B ms, Rx), unchanged U ms, save_all C ms,
# delete D ms"; the popup build is timed with a caption changed before each build, and again
# with the store unchanged since the previous one.
w="Windows (Wine)"
bench_row "one store read" "$w" "$(echo "$out" | sed -n 's/^one store read: //p')"
fields=$(echo "$out" | sed -n 's/^\([0-9]*\) items: popup build \([0-9.]*\) ms (naive \([0-9.]*\) ms[^)]*), unchanged \([0-9.]*\) ms\(, save_all \([0-9.]*\) ms, delete \([0-9.]*\) ms\)\{0,1\}$/\1 \2 \3 \4 \6 \7/p')
col() { echo "$fields" | awk -v c="$1" '$c != "" {printf "%s%s", sep, $c; sep = " / "}'; }
sized() { echo "$fields" | awk '$5 != "" {printf "%s%s", sep, $1; sep = " / "}'; }
ratios=$(echo "$fields" | awk '{printf "%s%.1fx", sep, $3 / $2; sep = " / "}')
bench_row "popup build from the store, store changed, $(col 1) items" "$w" "$(col 2) ms (naive $(col 3) ms, $ratios)"
bench_row "popup build, store unchanged since the last build, $(col 1) items" "$w" "$(col 4) ms"
bench_row "save_all (Apply), $(sized) items" "$w" "$(col 5) ms"
bench_row "delete, $(sized) items" "$w" "$(col 6) ms"
