#!/usr/bin/env bash
# Type It into a native Wayland window: a mixed snippet of 2000 characters (both cases,
# digits, punctuation, line breaks, accented letters, €) chosen from the tray popup and typed
# by the Linux program into foot on a headless sway, next to `wtype` of the same text into
# the same kind of window. Times run from the click on the entry (from the start of wtype) to
# the last byte in the window's file; the received text is compared character by character.
# Usage: bench/wayland_typing.sh [SIZE]   (as root it runs itself as an unprivileged user)
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/wayland/sway-session.sh
run_unprivileged "$0" "$@"
. tests/qt/x-session.sh
size=${1:-2000}
pastrel=$(readlink -f build/linux/src/platform/qt/pastrel)
work=$(mktemp -d)
pids=()
finish() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    stop_sway
    rm -rf "$work"
}
trap finish EXIT
start_sway "$work" || exit 0
private_config "$work"
export LC_ALL=C.UTF-8
python3 bench/snippet_tool.py make "$size" "$work/snippet.txt" "$work/stored.txt"
prepare_program "$pastrel"
seed_store --item-file "Bench" "$work/stored.txt" mon=0 chk_wav=0 chk_typeit=1 chk_paste=0
"$pastrel" >>"$work/pastrel.log" 2>&1 &
pids+=("$!")
x_wait icon_docked
sleep 0.5

now_ms() { date +%s%3N; }
bytes=$(wc -c <"$work/snippet.txt")
title_is() { [ "$(focused_title)" = "$1" ]; }
# foot_target FILE: a foot in front writing every byte it receives to FILE.
foot_target() {
    foot --title="bench-$1" sh -c "stty raw -echo; exec cat > '$work/$1'" >/dev/null 2>&1 &
    pids+=("$!")
    wait_for 200 title_is "bench-$1"
    sleep 0.3
}
# arrived FILE START: milliseconds from START until FILE holds the whole text (or 60 s).
arrived() {
    local _
    for _ in $(seq 6000); do
        [ "$(wc -c <"$work/$1" 2>/dev/null || echo 0)" -ge "$bytes" ] && break
        sleep 0.01
    done
    echo $(($(now_ms) - $2))
}
# The terminal sends a line break as the carriage return it got.
wrong() { python3 bench/snippet_tool.py wrong "$work/snippet.txt" <(tr '\r' '\n' <"$work/$1"); }

foot_target pastrel.out
start=$(now_ms)
xdotool mousemove --window "$(icon_window)" 10 10 click 1
x_wait menu_open
# shellcheck disable=SC2046
xdotool key $(printf 'Down %.0s' $(seq 6)) Return
pastrel_ms=$(arrived pastrel.out "$start")

foot_target wtype.out
start=$(now_ms)
wtype - <"$work/snippet.txt"
wtype_ms=$(arrived wtype.out "$start")

printf '%-28s %6s %14s %8s\n' "who" "chars" "to last (ms)" "wrong"
printf '%-28s %6s %14s %8s\n' "Pastrel Type It (sway)" "$size" "$pastrel_ms" "$(wrong pastrel.out)"
printf '%-28s %6s %14s %8s\n' "wtype (same text)" "$size" "$wtype_ms" "$(wrong wtype.out)"
