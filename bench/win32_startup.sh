#!/usr/bin/env bash
# Start-up time of the Windows program under Wine: from the start of pastrel.exe to its icon
# in the tray (trayer in a private Xvfb), measured by the test probe, which starts the
# program, polls the shell for the icon, and ends the program through its Exit entry.
#   bench/win32_startup.sh [RUNS] [PRESET]     defaults: 11 runs, win32
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
runs="${1:-11}"
preset="${2:-win32}"

. tests/win32/wine_env.sh
wine_bench_session "$preset"

# A store with options and twenty snippets, as a user has it; then one warm-up start.
wine "$probe" seed 20 mon=1 chk_typeit=1 </dev/null
wine "$probe" startup 1 </dev/null >/dev/null

times="$(wine "$probe" startup "$runs" </dev/null | tr -d '\r')"
echo "$times" | tr '\n' ' '
echo
middle=$(echo "$times" | median)
echo "$times" | sort -g | awk -v p="$preset" -v m="$middle" '{ a[NR] = $1 }
    END { printf "%s: start to tray icon, median of %d runs: %.1f ms (min %.1f, max %.1f)\n",
          p, NR, m, a[1], a[NR] }'
bench_row "start to the docked tray icon" "Windows (Wine)" "$middle ms ($preset)"
