#!/usr/bin/env bash
# Picker open time of the Linux program: from the press of its hotkey to the picker window
# on the screen, with 30, 300 and 3000 stored snippets (or the counts given), median of
# several presses each. A small X client presses the key through XTest and waits for the
# window's map event.  Usage: bench/qt_picker.sh [COUNT...]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(30 300 3000)
runs=${RUNS:-11}
. tests/qt/x-session.sh
x_script_start
ensure_program
cc -O2 -o "$work/qt_picker_wait" bench/qt_picker_wait.c -lX11 -lXtst
unset DISPLAY
with_display
start_tray_host
printf '%-8s %-10s %s\n' items "median ms" "each press"
medians=()
for n in "${counts[@]}"; do
    private_config "$work/run-$n"
    # n snippets of a few hundred characters each, the same as the Windows probe's.
    seed_store "$n"
    "$pastrel_program" >/dev/null 2>&1 &
    app=$!
    pids+=($app)
    x_wait icon_docked || true
    sleep 0.5
    read -r -a times <<<"$("$work/qt_picker_wait" "$runs" | tr '\n' ' ')"
    printf '%-8s %-10s %s\n' "$n" "$(median "${times[@]}")" "${times[*]}"
    medians+=("$(median "${times[@]}")")
    kill "$app"; wait "$app" 2>/dev/null || true
done
bench_row "picker open, hotkey to picker shown, $(bench_list "${counts[@]}") items" Linux "$(bench_list "${medians[@]}") ms"
