#!/usr/bin/env bash
# Popup open time of the Linux program: from the left click on the docked icon to the menu
# window on the screen, with 30, 300 and 3000 stored snippets (or the counts given), median
# of several clicks each. A small X client clicks through XTest and waits for the menu
# window's map event. Each count is clicked three times over: with the store unchanged
# between the clicks, with another connection (sqlite3) changing a caption some 50 ms before
# every click (the program builds the menu when it sees the write), and with the change
# made right before the press, so that the click itself finds the store changed.
#   Usage: bench/qt_popup.sh [COUNT...]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(30 300 3000)
runs=${RUNS:-7}
. tests/qt/x-session.sh
x_script_start
ensure_program
cc -O2 -o "$work/qt_popup_wait" bench/qt_popup_wait.c -lX11 -lXtst
unset DISPLAY
with_display
start_tray_host
printf '%-8s %-10s %-10s %s\n' items store "median ms" "each click"
medians=() changed_medians=() late_medians=()
for n in "${counts[@]}"; do
    private_config "$work/run-$n"
    # n snippets of a few hundred characters each, the ones the Windows probe seeds.
    seed_store "$n"
    "$pastrel_program" >/dev/null 2>&1 &
    app=$!
    pids+=($app)
    x_wait icon_docked || true
    icon=$(icon_window)
    read -r -a times <<<"$("$work/qt_popup_wait" "$icon" "$runs" | tr '\n' ' ')"
    printf '%-8s %-10s %-10s %s\n' "$n" unchanged "$(median "${times[@]}")" "${times[*]}"
    medians+=("$(median "${times[@]}")")
    # The first caption flips between two texts, committed by another program (sqlite3),
    # as a user's edit of the file would be.
    printf '%s\n' "UPDATE vals SET value = CASE value WHEN 'Answer 0' THEN 'Answer 0.' ELSE 'Answer 0' END" \
        "WHERE path = '$key\\0' AND name = 'Caption';" >"$work/change.sql"
    change="sqlite3 '$db' <'$work/change.sql'"
    read -r -a times <<<"$("$work/qt_popup_wait" "$icon" "$runs" "$change" | tr '\n' ' ')"
    printf '%-8s %-10s %-10s %s\n' "$n" changed "$(median "${times[@]}")" "${times[*]}"
    changed_medians+=("$(median "${times[@]}")")
    read -r -a times <<<"$("$work/qt_popup_wait" "$icon" "$runs" "$change" late | tr '\n' ' ')"
    printf '%-8s %-10s %-10s %s\n' "$n" "just now" "$(median "${times[@]}")" "${times[*]}"
    late_medians+=("$(median "${times[@]}")")
    kill "$app"; wait "$app" 2>/dev/null || true
    # The next program's icon must not be taken for this one's.
    x_wait icon_gone || true
done
bench_row "popup open, click to menu shown, store unchanged, $(bench_list "${counts[@]}") items" Linux "$(bench_list "${medians[@]}") ms"
bench_row "popup open, click to menu shown, store changed before each click, $(bench_list "${counts[@]}") items" Linux "$(bench_list "${changed_medians[@]}") ms"
bench_row "popup open, click to menu shown, store changed right before each press, $(bench_list "${counts[@]}") items" Linux "$(bench_list "${late_medians[@]}") ms"
