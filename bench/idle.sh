#!/usr/bin/env bash
# The Linux program's cost while nothing happens, with Monitor and Type It both on: its CPU
# time over an idle period (utime+stime from /proc/PID/stat, and the nanoseconds of
# /proc/PID/task/*/schedstat, since one clock tick of stat is 10 ms) and its context
# switches (/proc/PID/task/*/status), together with the X server's CPU over the same
# period; then the delay from a copy with xclip to the item in the SQLite store, and in the
# same run the same idle figures of a reference Qt program that reads the clipboard every
# 10 ms, and of one whose 10 ms timer does nothing.
# Usage: bench/idle.sh [SECONDS] [COPIES]   (defaults 60 and 9; a private Xvfb when no
# display)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
secs=${1:-60}
copies=${2:-9}
. tests/qt/x-session.sh

x_script_start

ensure_program
pastrel=$PWD/$pastrel_program
# shellcheck disable=SC2046
c++ -std=c++17 -O2 -fPIC -o "$work/clip_poll_ref" bench/clip_poll_ref.cpp \
    $(pkg-config --cflags --libs Qt6Gui)
cc -O2 -o "$work/copy_probe" bench/copy_probe.c -lX11 -lXfixes -lsqlite3

with_display
ensure_window_manager
start_tray_host

private_config "$work"

# Monitor and Type It on; the program writes the other defaults when it starts.
seed_store mon=1 chk_typeit=1
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
wait_for 200 icon_docked

. bench/proc_cost.sh
server=${xvfb_pid:-}
with_server() {  # the X server too, when it is this run's own Xvfb
    if [ -n "$server" ]; then measure "$@" "  X server (Xvfb)" "$server"; else measure "$@"; fi
}

# One copy first, so that the clipboard holds a text (owned by xclip) while all idle.
"$work/copy_probe" "$db" 1 100 >"$work/first-copy"
sleep 2
echo "display $DISPLAY; idle ${secs} s per phase; $copies copies; CLK_TCK $proc_tck"
echo "stat: utime+stime; run: schedstat ns of all threads; vol/invol: context switches of"
echo "all threads per second; main v/s: the main thread's voluntary switches per second"
header
with_server "pastrel (mon 1, typeit 1)" "$app"
bench_row "idle ${secs} s, Monitor and Type It on" Linux "$(idle_figure "${measured[0]}")"

"$work/copy_probe" "$db" "$copies" 1000 >"$work/copies"
sleep 2

"$work/clip_poll_ref" read &
ref=$!
pids+=("$ref")
sleep 2
with_server "ref: read clipboard/10ms" "$ref" "  pastrel, meanwhile" "$app"
kill "$ref"
wait "$ref" 2>/dev/null || true

"$work/clip_poll_ref" tick &
ref=$!
pids+=("$ref")
sleep 2
with_server "ref: empty 10 ms timer" "$ref"
kill "$ref"
wait "$ref" 2>/dev/null || true

echo
echo "copy (xclip -selection clipboard) to the item in the store, ms, each copy:"
echo "  from the start of xclip:     $(cut -d' ' -f1 "$work/copies" | tr '\n' ' ')"
echo "  from the owner change:       $(cut -d' ' -f2 "$work/copies" | tr '\n' ' ')"
echo "  median from the start of xclip: $(grep -v timeout "$work/copies" | cut -d' ' -f1 | median) ms"
echo "  median from the owner change:   $(grep -v timeout "$work/copies" | cut -d' ' -f2 | median) ms"
bench_row "copy to stored snippet" Linux \
    "$(grep -v timeout "$work/copies" | cut -d' ' -f2 | median) ms from the new clipboard owner"
echo "  (first copy, before the idle phase: $(cat "$work/first-copy"))"
echo "items stored: $(sqlite3 "$db" "select count(*) from vals where name='Text'")"
