#!/usr/bin/env bash
# Picker open time of the Windows program under Wine: from the hotkey pressed (Ctrl+Shift+
# Insert sent with SendInput by the test probe) to the picker window on the screen, its list
# filled, with 30, 300 and 3000 stored snippets (or the counts given), median of several
# presses each. The probe looks for the window every millisecond.
#   bench/win32_picker.sh [COUNT...]     RUNS=7 PRESET=win32 by default
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(30 300 3000)
runs=${RUNS:-7}
preset=${PRESET:-win32}

. tests/win32/wine_env.sh
wine_bench_session "$preset"

printf '%-8s %-10s %s\n' items "median ms" "each press"
medians=()
for n in "${counts[@]}"; do
    wine "$probe" seed "$n" </dev/null
    wine "$probe" start </dev/null
    times="$(wine "$probe" picker-time "$runs" </dev/null | tr -d '\r' | tr '\n' ' ')"
    wine "$probe" exit </dev/null
    # shellcheck disable=SC2086  # one value a word
    median=$(median $times)
    printf '%-8s %-10s %s\n' "$n" "$median" "$times"
    medians+=("$median")
done
wine "$probe" seed 0 </dev/null
bench_row "picker open, hotkey to picker shown, $(bench_list "${counts[@]}") items" "Windows (Wine)" "$(bench_list "${medians[@]}") ms"
