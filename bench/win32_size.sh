#!/usr/bin/env bash
# The size of the Windows program as it ships: the release exe, static and stripped, of the
# 32- and 64-bit builds (scripts/exe-size.sh, which also fails above 500,000 bytes).
#   bench/win32_size.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
for preset in win32 win64; do
    cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" --target pastrel -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null
done
report=$(scripts/exe-size.sh) || true
echo "$report"
bytes() { echo "$report" | awk -v p="$1:" '$1 == p {print $3}'; }
kb() { awk -v b="$1" 'BEGIN {printf "%.1f KB", b / 1024}'; }
bench_row "pastrel.exe, static and stripped, 32-bit / 64-bit (at most 500,000 bytes)" "Windows (Wine)" \
    "$(bytes win32) / $(bytes win64) bytes ($(kb "$(bytes win32)") / $(kb "$(bytes win64)"))"
