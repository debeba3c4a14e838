#!/usr/bin/env bash
# Fill-in window time of the Linux program: from the space that completes the abbreviation
# of a template that asks for values, typed through XTest into a Qt text window, to the
# fill-in window on the screen, with 3000 other stored snippets (or the count given),
# median of several abbreviations. A small X client types the keys and waits for the
# window's map event.  Usage: bench/qt_fillin.sh [COUNT]   (RUNS=11 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-3000}
runs=${RUNS:-11}
. tests/qt/x-session.sh
. bench/x_target.sh
. bench/table.sh

bench_target_session
setxkbmap us
private_config "$work"
cc -O2 -o "$work/qt_fillin_wait" bench/qt_fillin_wait.c -lX11 -lXtst
seed_store "$n" --item Ticket 'Hello {{input:Name}}, ticket {{input:Ticket}} is closed.{{cursor}}' \
    --abbrev ';tk' --fields mon=0 chk_wav=0 chk_expand=1
"$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
x_wait icon_docked
: >"$work/never.txt"
"$work/typing_target" "$work/target.out" "$work/never.txt" 600000 "Bench Target fillin" &
pids+=($!)
x_wait xdotool search --onlyvisible --name '^Bench Target fillin$'
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Bench Target fillin$' | head -1)"
sleep 0.5
read -r -a times <<<"$("$work/qt_fillin_wait" "$runs" | tr '\n' ' ')"
printf '%-8s %-10s %s\n' items "median ms" "each abbreviation"
printf '%-8s %-10s %s\n' "$((n + 1))" "$(median "${times[@]}")" "${times[*]}"
bench_row "fill-in window, abbreviation typed to the window shown, $((n + 1)) items" Linux "$(median "${times[@]}") ms"
