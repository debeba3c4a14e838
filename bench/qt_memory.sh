#!/usr/bin/env bash
# Resident memory of the Linux program after start and after its settings window opened
# (a right click on the docked icon), on a private Xvfb with trayer, over several runs.
# Usage: bench/qt_memory.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
runs=${1:-5}
. tests/qt/x-session.sh
x_script_start
ensure_program
unset DISPLAY
with_display
start_tray_host
private_config "$work"
rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
start=() settings=()
for _ in $(seq "$runs"); do
    "$pastrel_program" >/dev/null 2>&1 &
    pid=$!
    x_wait icon_docked || true
    sleep 1
    start+=("$(rss "$pid")")
    xdotool mousemove --window "$(icon_window)" 5 5 click 3
    wait_for 100 xdotool search --onlyvisible --name '^Pastrel Setting Screen$' || true
    sleep 1
    settings+=("$(rss "$pid")")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
echo "resident memory after start, MB, each run: ${start[*]}"
echo "resident memory with the settings window, MB, each run: ${settings[*]}"
echo "median after start: $(median "${start[@]}") MB; with the settings window: $(median "${settings[@]}") MB"
bench_row "memory after start / with the settings window" Linux \
    "resident $(median "${start[@]}") / $(median "${settings[@]}") MB"
