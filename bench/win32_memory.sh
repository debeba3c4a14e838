#!/usr/bin/env bash
# Working set of the Windows program under Wine after start and after its settings window
# opened (a right-button notification), with twenty stored snippets, over several runs.
# Under Wine the figure includes Wine's own libraries in the process.
#   bench/win32_memory.sh [RUNS]      PRESET=win32 by default
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
runs=${1:-5}
preset=${PRESET:-win32}

. tests/win32/wine_env.sh
wine_bench_session "$preset"
p() { wine "$probe" "$@" </dev/null | tr -d '\r'; }

p seed 20
start=() settings=()
for _ in $(seq "$runs"); do
    wine "$probe" start </dev/null >/dev/null
    sleep 1
    start+=("$(p memory)")
    p settings >/dev/null
    sleep 1
    settings+=("$(p memory)")
    p exit
done
p seed 0
mb() { awk -v k="$(median "$@")" 'BEGIN {printf "%.1f", k / 1024}'; }  # the median, KB to MB
echo "after start (KB): ${start[*]}"
echo "with the settings window (KB): ${settings[*]}"
echo "$preset: working set after start $(mb "${start[@]}") MB, with the settings window $(mb "${settings[@]}") MB (median of $runs)"
bench_row "memory after start / with the settings window" "Windows (Wine)" \
    "working set $(mb "${start[@]}") / $(mb "${settings[@]}") MB, Wine's libraries included"
