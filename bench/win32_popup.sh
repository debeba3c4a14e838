#!/usr/bin/env bash
# Popup open time of the Windows program under Wine: from the tray notification (a left
# click on the icon) to the menu window on the screen, with 30, 300 and 3000 stored
# snippets (or the counts given), median of several clicks each. The test probe posts the
# notification and looks for the menu every millisecond. Each count is timed three times over:
# with the store unchanged between the runs, with the probe rewriting a caption right before
# each, and rewriting it 1.5 s before each (the program has built the popup ahead by then).
#   bench/win32_popup.sh [COUNT...]      RUNS=7 PRESET=win32 by default
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(30 300 3000)
runs=${RUNS:-7}
preset=${PRESET:-win32}

. tests/win32/wine_env.sh
wine_bench_session "$preset"

printf '%-8s %-10s %-10s %s\n' items store "median ms" "each click"
medians=() changed_medians=() settled_medians=()
for n in "${counts[@]}"; do
    wine "$probe" seed "$n" </dev/null
    wine "$probe" start </dev/null
    for mode in unchanged changed settled; do
        times="$(wine "$probe" popup-time "$runs" "$mode" </dev/null | tr -d '\r' | tr '\n' ' ')"
        # shellcheck disable=SC2086
        median=$(median $times)
        printf '%-8s %-10s %-10s %s\n' "$n" "$mode" "$median" "$times"
        case $mode in
            unchanged) medians+=("$median") ;;
            changed) changed_medians+=("$median") ;;
            settled) settled_medians+=("$median") ;;
        esac
    done
    wine "$probe" exit </dev/null
done
wine "$probe" seed 0 </dev/null
bench_row "popup open, click to menu shown, store unchanged, $(bench_list "${counts[@]}") items" "Windows (Wine)" "$(bench_list "${medians[@]}") ms"
bench_row "popup open, click to menu shown, store changed right before each click, $(bench_list "${counts[@]}") items" "Windows (Wine)" "$(bench_list "${changed_medians[@]}") ms"
bench_row "popup open, click to menu shown, store changed 1.5 s before each click, $(bench_list "${counts[@]}") items" "Windows (Wine)" "$(bench_list "${settled_medians[@]}") ms"
