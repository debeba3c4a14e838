#!/usr/bin/env bash
# Start-up of the Linux program: the time from start to its docked tray icon and the
# resident memory a second after, medians of several runs, each on an empty config.
# Usage: bench/qt_startup.sh [RUNS]   (a private Xvfb with trayer when there is no display)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
. tests/qt/x-session.sh

work=$(mktemp -d)
trayer_pid=""
cleanup() {
    [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null || true
    stop_display
    rm -rf "$work"
}
trap cleanup EXIT

[ -x build/linux/src/platform/qt/pastrel ] || {
    cmake --preset linux >/dev/null
    cmake --build build/linux -j"$(nproc)"
}
cc -O2 -o "$work/qt_tray_wait" bench/qt_tray_wait.c -lX11

with_display
trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
    >/dev/null 2>&1 &
trayer_pid=$!
for _ in $(seq 100); do
    xdotool search --onlyvisible --class trayer >/dev/null 2>&1 && break
    sleep 0.05
done
sleep 0.3

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

: >"$work/results"
for i in $(seq "$runs"); do
    mkdir -p "$work/run$i/config" && mkdir -m 700 "$work/run$i/runtime"
    XDG_CONFIG_HOME=$work/run$i/config XDG_RUNTIME_DIR=$work/run$i/runtime \
        DBUS_SESSION_BUS_ADDRESS= "$work/qt_tray_wait" build/linux/src/platform/qt/pastrel \
        >>"$work/results"
done
echo "runs: $runs (display $DISPLAY)"
echo "docked after (ms), each run: $(cut -d' ' -f1 "$work/results" | tr '\n' ' ')"
echo "median docked after: $(cut -d' ' -f1 "$work/results" | median) ms"
rss_kb=$(cut -d' ' -f2 "$work/results" | median)
echo "median resident memory after start: $(awk -v k="$rss_kb" 'BEGIN {printf "%.1f", k/1024}') MB"
