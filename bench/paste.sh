#!/usr/bin/env bash
# Paste It beside Type It in the Linux program on X11: the mixed snippets of bench/typing.sh
# chosen from the tray popup into a Qt text window, first with Type It alone, then with
# Paste It on (xclip's text put back on the clipboard afterwards). The window times the
# last arrival and its text is compared character by character with the snippet; the
# figure is the time from the Return on the popup entry to the last character arriving.
# Usage: bench/paste.sh [SIZE...]   (default: 2000 32000; a private Xvfb when no display)
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(2000 32000)
. bench/table.sh
. tests/qt/x-session.sh
. bench/x_target.sh

bench_target_session
private_config "$work"

items=()
for n in "${sizes[@]}"; do
    python3 bench/snippet_tool.py make "$n" "$work/snippet-$n.txt" "$work/stored-$n.txt"
    items+=(--item-file "Bench $n" "$work/stored-$n.txt")
done

now_ns() { date +%s%N; }
users_text="What the user had copied ✓"
clipboard_back() { [ "$(timeout 2 xclip -o -selection clipboard 2>/dev/null)" = "$users_text" ]; }
declare -A total wrong back

# one_pass MODE PASTE: the program on a fresh store with chk_paste=PASTE, each size once
one_pass() {
    local mode=$1 i=0 n name target t0 first last complete
    rm -f "$db"
    seed_store "${items[@]}" mon=0 chk_wav=0 chk_typeit=1 chk_paste="$2" paste_min=100
    "$pastrel" >>"$work/pastrel.log" 2>&1 &
    app=$!
    wait_for 200 icon_docked
    for n in "${sizes[@]}"; do
        name=$mode-$n
        printf '%s' "$users_text" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
        pids+=($!)
        wait_for 100 clipboard_back
        "$work/typing_target" "$work/$name.out" "$work/snippet-$n.txt" 3000 "Bench Target $name" &
        target=$!
        pids+=("$target")
        wait_for 400 xdotool search --onlyvisible --name "^Bench Target $name\$"
        xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^Bench Target $name\$" | head -1)"
        sleep 0.8
        xdotool mousemove --window "$(icon_window)" 10 10 click 1
        wait_for 200 menu_open
        # shellcheck disable=SC2046
        xdotool key $(printf 'Down %.0s' $(seq $((6 + i))))
        t0=$(now_ns)
        xdotool key Return
        wait_for $(((n / 20 + 60) * 20)) ended "$target" || kill "$target" 2>/dev/null || true
        wait "$target" 2>/dev/null || true
        first=0 last=0 complete=0
        [ -f "$work/$name.out.times" ] && read -r first last complete _ <"$work/$name.out.times"
        python3 bench/snippet_tool.py row "$mode" "$n" "$work/snippet-$n.txt" "$work/$name.out" \
            "$(((first - t0) / 1000))e-3" "$(((last - t0) / 1000))e-3" "$complete"
        total[$name]=$(awk -v ns="$((last - t0))" 'BEGIN { printf "%.3f s", ns / 1e9 }')
        wrong[$name]=$(python3 bench/snippet_tool.py wrong "$work/snippet-$n.txt" "$work/$name.out")
        back[$name]=no
        clipboard_back && back[$name]=yes
        i=$((i + 1))
    done
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=""
}

echo "display $DISPLAY; sizes: ${sizes[*]} characters"
python3 bench/snippet_tool.py header
one_pass type 0
one_pass paste 1
pasted=() typed=() bad=0 given_back=yes
for n in "${sizes[@]}"; do
    pasted+=("${total[paste-$n]}")
    typed+=("${total[type-$n]}")
    bad=$((bad + wrong[paste-$n]))
    [ "${back[paste-$n]}" = yes ] || given_back=NO
done
echo "the clipboard given back after each paste: $given_back"
row_what="Paste It, $(bench_list "${sizes[@]}") mixed characters, Enter to the last character"
row_figure="$(bench_list "${pasted[@]}"), $bad wrong (Type It in the same run: $(bench_list "${typed[@]}"))"
echo "row: $row_what: $row_figure"
bench_row "$row_what" Linux "$row_figure"
echo "(total s: from the Return on the popup entry to the last arrival in the window; type:"
echo "Type It alone, paste: Paste It on)"
