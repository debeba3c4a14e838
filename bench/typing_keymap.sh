#!/usr/bin/env bash
# What typing costs the other programs on X11: a snippet from many scripts (most of its
# characters missing from the US layout) typed by the Linux program from the tray popup, next
# to `xdotool type --delay 0` of the same text, into a Qt text window. For each: the keyboard-
# mapping changes that every X client is told of (counted by a small client of its own), the
# window manager's (openbox) CPU time from the start of the typing to 6 s after its end, the
# characters that arrived wrong, and the time to the last one.
# Usage: bench/typing_keymap.sh [SIZE]   (default 2000; a private Xvfb when no display)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-2000}
. tests/qt/x-session.sh
. bench/x_target.sh
. bench/table.sh

bench_target_session
cc -O2 -o "$work/mapping_watch" bench/mapping_watch.c -lX11
[ -n "$wm_pid" ] || { echo "a window manager runs already; start this on a display of its own" >&2; exit 1; }
setxkbmap us
private_config "$work"
python3 bench/snippet_tool.py make-wide "$n" "$work/snippet.txt" "$work/stored.txt"

# The snippet as item 0 with Type It on.
seed_store --item-file Bench "$work/stored.txt" mon=0 chk_wav=0 chk_typeit=1
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
x_wait icon_docked

wm_ticks() { awk '{print $14 + $15}' "/proc/$wm_pid/stat"; }
now_ns() { date +%s%N; }
# run WHO COMMAND...: a fresh target window in front, the watcher listening, then COMMAND
# types the snippet; prints one row and leaves "changes cpu_s wrong" in $work/WHO.figures
run() {
    local who=$1 t0 c0 changes target watcher
    shift
    "$work/typing_target" "$work/$who.out" "$work/snippet.txt" 4000 "Bench Target $who" &
    target=$!
    pids+=("$target")
    x_wait xdotool search --onlyvisible --name "^Bench Target $who\$"
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^Bench Target $who\$" | head -1)"
    sleep 0.5
    "$work/mapping_watch" >"$work/$who.watch" &
    watcher=$!
    pids+=("$watcher")
    x_wait grep -q ready "$work/$who.watch"
    c0=$(wm_ticks)
    t0=$(now_ns)
    "$@"
    wait_for $((n / 10 + 1200)) ended "$target" || true
    kill "$target" 2>/dev/null || true
    wait "$target" 2>/dev/null || true
    local first=0 last=0 complete=0
    [ -f "$work/$who.out.times" ] && read -r first last complete _ <"$work/$who.out.times"
    sleep 6  # the program gives its spare keycodes back 5 s after typing
    kill "$watcher"
    wait "$watcher" 2>/dev/null || true
    changes=$(sed -n 2p "$work/$who.watch")
    local cpu wrong
    cpu=$(awk -v a="$c0" -v b="$(wm_ticks)" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", (b - a) / hz}')
    wrong=$(python3 bench/snippet_tool.py wrong "$work/snippet.txt" "$work/$who.out")
    printf '%-8s %6d %9d %12s %7d %8.1f\n' "$who" "$n" "$changes" "$cpu" "$wrong" \
        "$(((last - t0) / 1000000))e-3"
    echo "$changes $cpu $wrong" >"$work/$who.figures"
}
pastrel_types() {
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    x_wait menu_open
    xdotool key Down Down Down Down Down Down Return  # past the head and the dates
}

echo "display $DISPLAY; $n characters, $(python3 -c "import sys; t=open(sys.argv[1]).read(); print(len(set(t)))" "$work/snippet.txt") distinct"
printf '%-8s %6s %9s %12s %7s %8s\n' who chars "map changes" "wm CPU s" wrong "total s"
run pastrel pastrel_types
run xdotool xdotool type --delay 0 --file "$work/snippet.txt"
read -r pc pcpu pw <"$work/pastrel.figures"
read -r xc xcpu xw <"$work/xdotool.figures"
bench_row "Type It, $n characters from many scripts: keyboard-mapping changes, window manager CPU, wrong characters" \
    Linux "$pc changes, ${pcpu} s, $pw wrong (xdotool type: $xc changes, ${xcpu} s, $xw wrong)"
echo "map changes: MappingNotify events a plain X client received; wm CPU s: openbox's user+system"
echo "time from the start of the typing to 6 s after its end; wrong: characters lost plus extra;"
echo "total s: from the Return on the popup entry (or the start of xdotool) to the last arrival."
