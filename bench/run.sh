#!/usr/bin/env bash
# Builds and runs the core benchmarks (store reads and popup builds against a naive store
# that reopens its file for every value, save_all, delete), medians of several runs; with
# "all", also the start-up, memory, popup, typing and idle benchmarks of both desktop
# programs, and at the end a table of the main figures.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
if [ "${1:-}" = all ]; then
    BENCH_TABLE=$(mktemp)
    export BENCH_TABLE
    trap 'rm -f "$BENCH_TABLE"' EXIT
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPASTREL_BENCH=ON \
    -DPASTREL_TESTS=OFF >/dev/null
cmake --build build/bench -j"$(nproc)" >/dev/null
core=$(build/bench/bench/pastrel_bench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep -E "^Benchmark|_median")
echo "$core"
figure() {  # figure NAME: the median of benchmark NAME with its unit
    echo "$core" | awk -v n="$1_median" '$1 == n {print $2 " " $3}'
}
one_read=$(figure store_read/cached)
one_naive=$(figure store_read/naive)
bench_row "one store read" Linux \
    "$one_read (naive, file reopened per value: $one_naive, $(bench_ratio "$one_read" "$one_naive"))"
ours=() unchanged=() naive=() ratios=()
for n in 30 300 3000; do
    ours+=("$(figure fill_menu_bench/changed/$n)")
    unchanged+=("$(figure fill_menu_bench/unchanged/$n)")
    naive+=("$(figure fill_menu_bench/naive/$n)")
    ratios+=("$(bench_ratio "${ours[-1]}" "${naive[-1]}")")
done
bench_row "popup build from the store, store changed, 30 / 300 / 3000 items" Linux \
    "$(bench_list "${ours[@]}") (naive $(bench_list "${naive[@]}"), $(bench_list "${ratios[@]}"))"
bench_row "popup build, store unchanged since the last build, 30 / 300 / 3000 items" Linux \
    "$(bench_list "${unchanged[@]}")"
bench_row "save_all (Apply), 30 / 3000 items" Linux \
    "$(bench_list "$(figure save_all_bench/30)" "$(figure save_all_bench/3000)")"
bench_row "delete, 30 / 3000 items" Linux \
    "$(bench_list "$(figure delete_bench/30/iterations:5)" "$(figure delete_bench/3000/iterations:5)")"

bench_row "picker, one filter step, 30 / 300 / 3000 items" Linux \
    "$(bench_list "$(figure picker_filter_bench/30)" "$(figure picker_filter_bench/300)" "$(figure picker_filter_bench/3000)")"
bench_row "settings find box, one key over 300 / 3000 snippets: the first (texts read) / the next" Linux \
    "$(bench_list "$(figure find_box_bench/first_key/300)" "$(figure find_box_bench/first_key/3000)" "$(figure find_box_bench/next_keys/300)" "$(figure find_box_bench/next_keys/3000)")"
bench_row "a chosen snippet's text made ready, 400 characters: plain / a template without input fields" Linux \
    "$(bench_list "$(figure fill_bench/plain)" "$(figure fill_bench/template)")"

if [ "${1:-}" = all ]; then
    bench/qt_startup.sh
    bench/qt_memory.sh
    bench/qt_popup.sh
    bench/qt_team_popup.sh
    bench/qt_picker.sh
    bench/qt_fillin.sh
    bench/qt_import.sh
    bench/qt_copy_cost.sh
    bench/typing.sh
    bench/paste.sh
    bench/typing_keymap.sh
    bench/idle.sh
    bench/expand.sh
    bench/win32_size.sh
    bench/win32_startup.sh
    bench/win32_memory.sh
    bench/win32_store.sh
    bench/win32_popup.sh
    bench/win32_picker.sh
    bench/win32_fillin.sh
    bench/win32_typing.sh 2000
    TYPE_SIZES=2000 bench/win32_paste.sh
    bench/win32_idle.sh
    bench/win32_expand.sh
    echo
    bench_table "$BENCH_TABLE"
fi
