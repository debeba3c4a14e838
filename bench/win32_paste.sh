#!/usr/bin/env bash
# Paste It beside Type It in the Windows program under Wine: the mixed snippets of
# bench/typing.sh chosen from the tray popup into Wine's notepad, first with Type It alone,
# then with Paste It on (the user's clipboard text put back afterwards); notepad's text is
# read back and compared character by character. The figure is the time from the Enter on
# the popup entry to the last character arriving.
# Usage: bench/win32_paste.sh [SIZE...]   (default: 2000 32000; TYPE_SIZES="2000" types only
# those sizes: notepad takes typed text at about 107 characters a second under Wine)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(2000 32000)
read -r -a type_sizes <<<"${TYPE_SIZES:-${sizes[*]}}"

. tests/win32/wine_env.sh
build_win32_typing_bench

work=$(mktemp -d)
trap 'wine_env_stop; rm -rf "$work"' EXIT
wine_env_start openbox

for n in "${sizes[@]}" "${type_sizes[@]}"; do
    [ -f "$work/stored-$n.txt" ] ||
        python3 bench/snippet_tool.py make "$n" "$work/snippet-$n.txt" "$work/stored-$n.txt"
done
# run MODE SIZE...: one program run over the sizes; a result line per size in $work/MODE
run() {
    local mode=$1 args=() flag=()
    shift
    [ "$mode" = paste ] && flag=(--paste)
    for n in "$@"; do
        cp "$work/stored-$n.txt" "$work/$mode-$n.txt"
        args+=("$(winepath -w "$work/$mode-$n.txt")")
    done
    wine build/win32/bench_win32_typing.exe --poll=1 "${flag[@]}" "${args[@]}" </dev/null |
        tr -d '\r' >"$work/$mode"
}
run type "${type_sizes[@]}"
run paste "${sizes[@]}"

echo "Wine $(wine --version | sed 's/^wine-//'), display $DISPLAY; into notepad"
python3 bench/snippet_tool.py header
declare -A total wrong
for mode in type paste; do
    if [ "$mode" = type ]; then done_sizes=("${type_sizes[@]}"); else done_sizes=("${sizes[@]}"); fi
    i=0
    while read -r _ _ first last complete restored; do
        n=${done_sizes[i]}
        i=$((i + 1))
        python3 bench/snippet_tool.py row "$mode" "$n" "$work/snippet-$n.txt" \
            "$work/$mode-$n.txt.got" "$first" "$last" "$complete"
        total[$mode-$n]=$(awk -v ms="$last" 'BEGIN { printf "%.3f s", ms / 1000 }')
        wrong[$mode-$n]=$(python3 bench/snippet_tool.py wrong "$work/snippet-$n.txt" \
            "$work/$mode-$n.txt.got")
        if [ "$mode" = paste ]; then
            echo "         the clipboard given back: $([ "$restored" = 1 ] && echo yes || echo NO)"
        fi
    done <"$work/$mode"
done
pasted=() typed=() bad=0
for n in "${sizes[@]}"; do
    pasted+=("${total[paste-$n]:-none}")
    typed+=("${total[type-$n]:-not run}")
    bad=$((bad + ${wrong[paste-$n]:-0}))
done
row_what="Paste It, $(bench_list "${sizes[@]}") mixed characters, Enter to the last character"
row_figure="$(bench_list "${pasted[@]}"), $bad wrong (Type It in the same run: $(bench_list "${typed[@]}"))"
echo "row: $row_what: $row_figure"
bench_row "$row_what" "Windows (Wine)" "$row_figure"
echo "(total s: from the Enter on the popup entry to the last change of notepad's text, polled"
echo "every millisecond; type: Type It alone, paste: Paste It on)"
