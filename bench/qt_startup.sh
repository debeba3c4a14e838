#!/usr/bin/env bash
# Start-up of the Linux program: the time from start to its docked tray icon and the
# resident memory a second after, medians of several runs, on an empty config and on a
# stored one, next to an empty Qt tray program measured in the same run.
# Usage: bench/qt_startup.sh [RUNS]   (a private Xvfb with trayer when there is no display)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
runs=${1:-9}
. tests/qt/x-session.sh

x_script_start

ensure_program
cc -O2 -o "$work/qt_tray_wait" bench/qt_tray_wait.c -lX11
# shellcheck disable=SC2046
c++ -O2 -std=c++17 -fPIC -o "$work/qt_empty_tray" bench/qt_empty_tray.cpp \
    $(pkg-config --cflags --libs Qt6Widgets)

with_display
start_tray_host
sleep 0.3

: >"$work/fresh"
: >"$work/kept"
: >"$work/empty"
# Each run of the first set starts on an empty config (the first-run path writes the
# store); the second set starts again and again on one config that a first start wrote.
for i in $(seq "$runs"); do
    mkdir -p "$work/run$i/config" && mkdir -m 700 "$work/run$i/runtime"
    XDG_CONFIG_HOME=$work/run$i/config XDG_RUNTIME_DIR=$work/run$i/runtime \
        DBUS_SESSION_BUS_ADDRESS= "$work/qt_tray_wait" "$pastrel_program" \
        >>"$work/fresh"
done
for i in $(seq "$runs"); do
    XDG_CONFIG_HOME=$work/run1/config XDG_RUNTIME_DIR=$work/run1/runtime \
        DBUS_SESSION_BUS_ADDRESS= "$work/qt_tray_wait" "$pastrel_program" \
        >>"$work/kept"
done

for i in $(seq "$runs"); do
    XDG_CONFIG_HOME=$work/run1/config XDG_RUNTIME_DIR=$work/run1/runtime \
        DBUS_SESSION_BUS_ADDRESS= "$work/qt_tray_wait" "$work/qt_empty_tray" >>"$work/empty"
done

report() {  # report FILE WHAT
    echo "$2: docked after (ms), each run: $(cut -d' ' -f1 "$1" | tr '\n' ' ')"
    echo "$2: median docked after: $(cut -d' ' -f1 "$1" | median) ms"
    local kb
    kb=$(cut -d' ' -f2 "$1" | median)
    echo "$2: median resident memory after start: $(awk -v k="$kb" 'BEGIN {printf "%.1f", k/1024}') MB"
}
echo "runs: $runs of each (display $DISPLAY)"
report "$work/fresh" "empty config"
report "$work/kept" "stored config"
report "$work/empty" "reference, an empty Qt tray program"
bench_row "start to the docked tray icon" Linux \
    "$(cut -d' ' -f1 "$work/fresh" | median) ms, stored config $(cut -d' ' -f1 "$work/kept" | median) ms (an empty Qt tray program: $(cut -d' ' -f1 "$work/empty" | median) ms)"
