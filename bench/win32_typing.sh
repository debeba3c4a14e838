#!/usr/bin/env bash
# Type-It throughput of the Windows program under Wine: the mixed snippets of
# bench/typing.sh, chosen from the tray popup with Type It on and typed into Wine's notepad,
# read back from notepad's edit control and compared character by character.
# Usage: bench/win32_typing.sh [SIZE...]   (default: 2000 32000; POLL_MS=20 polls notepad's
# text every 20 ms instead of every millisecond)
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(2000 32000)

. tests/win32/wine_env.sh
build_win32_typing_bench

work=$(mktemp -d)
trap 'wine_env_stop; rm -rf "$work"' EXIT
wine_env_start openbox

args=()
for n in "${sizes[@]}"; do
    python3 bench/snippet_tool.py make "$n" "$work/snippet-$n.txt" "$work/stored-$n.txt"
    args+=("$(winepath -w "$work/stored-$n.txt")")
done
wine build/win32/bench_win32_typing.exe --poll="${POLL_MS:-1}" "${args[@]}" </dev/null | tr -d '\r' >"$work/results"

echo "Wine $(wine --version | sed 's/^wine-//'), display $DISPLAY; into notepad"
python3 bench/snippet_tool.py header
i=0
while read -r want got first last complete; do
    n=${sizes[i]}
    BENCH_PLATFORM="Windows (Wine)" python3 bench/snippet_tool.py row pastrel "$n" "$work/snippet-$n.txt" \
        "$work/stored-$n.txt.got" "$first" "$last" "$complete"
    i=$((i + 1))
done <"$work/results"
echo "(chars/s over the first to the last change of notepad's text, polled every ${POLL_MS:-1} ms;"
echo "total s and 1st ms from the Enter on the popup entry)"
