#!/usr/bin/env bash
# Type-It throughput on X11: mixed snippets (both cases, digits, punctuation, line breaks,
# accented letters, €) chosen from the tray popup with Type It on and typed by the Linux
# program into a Qt text window, next to `xdotool type --delay 0` of the same text into
# the same kind of window. The window times the first and the last arrival; the received
# text is compared character by character with the snippet.
# Usage: bench/typing.sh [SIZE...]   (default: 2000 32000; a private Xvfb when no display)
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(2000 32000)
. tests/qt/x-session.sh
. bench/x_target.sh

bench_target_session

private_config "$work"


# The snippets: the text as the target should hold it (LF) and as the settings screen
# stores it (CR LF).
for n in "${sizes[@]}"; do
    python3 bench/snippet_tool.py make "$n" "$work/snippet-$n.txt" "$work/stored-$n.txt"
done

# The snippets as items 0, 1, ... with Type It on.
items=()
for n in "${sizes[@]}"; do
    items+=(--item-file "Bench $n" "$work/stored-$n.txt")
done
seed_store "${items[@]}" mon=0 chk_wav=0 chk_typeit=1
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
wait_for 200 icon_docked

now_ns() { date +%s%N; }
# start_target NAME SIZE: a target window in front; its process id in $target
start_target() {
    "$work/typing_target" "$work/$1.out" "$work/snippet-$2.txt" 4000 "Bench Target $1" &
    target=$!
    pids+=("$target")
    wait_for 400 xdotool search --onlyvisible --name "^Bench Target $1\$" ||
        { echo "the target window $1 did not show" >&2; return 1; }
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^Bench Target $1\$" | head -1)"
    sleep 0.4
}
# finish_target NAME SIZE START_NS: waits for the window's result and prints a table row
finish_target() {
    local name=$1 n=$2 t0=$3 limit
    limit=$((n / 20 + 60))
    wait_for $((limit * 20)) ended "$target" || true
    kill "$target" 2>/dev/null || true
    wait "$target" 2>/dev/null || true
    local first=0 last=0 complete=0
    [ -f "$work/$name.out.times" ] && read -r first last complete _ <"$work/$name.out.times"
    python3 bench/snippet_tool.py row "${name%%-*}" "$n" "$work/snippet-$n.txt" \
        "$work/$name.out" "$(((first - t0) / 1000))e-3" "$(((last - t0) / 1000))e-3" "$complete"
}

echo "display $DISPLAY; sizes: ${sizes[*]} characters"
python3 bench/snippet_tool.py header
i=0
for n in "${sizes[@]}"; do
    # Pastrel: popup from the docked icon, past the head (About, Settings, Exit and the
    # dates) to item i, Enter.
    start_target "pastrel-$n" "$n"
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    wait_for 200 menu_open
    downs=$(printf 'Down %.0s' $(seq $((6 + i))))
    # shellcheck disable=SC2086
    xdotool key $downs
    t0=$(now_ns)
    xdotool key Return
    finish_target "pastrel-$n" "$n" "$t0"
    wait_for 100 menu_closed || true

    start_target "xdotool-$n" "$n"
    t0=$(now_ns)
    xdotool type --delay 0 --file "$work/snippet-$n.txt"
    finish_target "xdotool-$n" "$n" "$t0"
    i=$((i + 1))
done
echo "chars/s: characters received over the time from the first to the last arrival;"
echo "total s: from the Return on the popup entry (or the start of xdotool) to the last"
echo "arrival; 1st ms: to the first arrival; lost/extra: characters of the snippet missing"
echo "from the window / characters in the window that the snippet lacks (diff)."
