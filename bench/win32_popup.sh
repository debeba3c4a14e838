#!/usr/bin/env bash
# Popup open time of the Windows program under Wine: from the tray notification (a left
# click on the icon) to the menu window on the screen, with 30, 300 and 3000 stored
# snippets (or the counts given), median of several clicks each. The test probe posts the
# notification and looks for the menu every millisecond. Each count is timed twice over: with
# the store unchanged between the runs, and with the probe rewriting a caption before each.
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
medians=() changed_medians=()
for n in "${counts[@]}"; do
    wine "$probe" seed "$n" </dev/null
    wine "$probe" start </dev/null
    for mode in unchanged changed; do
        times="$(wine "$probe" popup-time "$runs" "$mode" </dev/null | tr -d '\r' | tr '\n' ' ')"
        # shellcheck disable=SC2086
        median=$(median $times)
        printf '%-8s %-10s %-10s %s\n' "$n" "$mode" "$median" "$times"
        if [ "$mode" = unchanged ]; then medians+=("$median"); else changed_medians+=("$median"); fi
    done
    wine "$probe" exit </dev/null
done
wine "$probe" seed 0 </dev/null
bench_row "popup open, click to menu shown, store unchanged, $(bench_list "${counts[@]}") items" "Windows (Wine)" "$(bench_list "${medians[@]}") ms"
bench_row "popup open, click to menu shown, store changed before each click, $(bench_list "${counts[@]}") items" "Windows (Wine)" "$(bench_list "${changed_medians[@]}") ms"
