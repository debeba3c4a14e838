#!/usr/bin/env bash
# Abbreviations on the Windows program under Wine:
# - the keyboard watcher's cost: 1000 characters typed into Wine's notepad with SendInput
#   (20 at a time, each batch once notepad shows the one before), with expansion on, with
#   it off, and with the program not running; CPU time (all threads, from
#   /proc/PID/task/*/schedstat) of the Linux processes of pastrel.exe and of the wineserver,
#   which carries every hook call, and the typing's wall time;
# - the time from the space that ends ";big" to the last of its 200 characters in notepad
#   (medians of RUNS);
# - expansion on and nobody typing: the idle figures of bench/win32_idle.sh.
# Usage: bench/win32_expand.sh [RUNS [IDLE_SECONDS]]   (default 11 and 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
runs=${1:-11}
secs=${2:-60}

cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$(nproc)" >/dev/null
bench=build/win32/bench_win32_expand.exe
i686-w64-mingw32-g++-posix -std=c++17 -O2 -static -Isrc -o "$bench" bench/win32_expand.cpp \
    tests/win32/driver.cpp src/platform/win32/hotkey_keys.cpp \
    -luser32 -lshell32 -ladvapi32 -lversion

. tests/win32/wine_env.sh
trap wine_env_stop EXIT
wine_env_start openbox
probe=build/win32/pastrel_probe.exe

server=$(wine_server_process)
[ -n "$server" ] || { echo "no wineserver found" >&2; exit 1; }

run_ns() {  # run_ns PID: nanoseconds on the CPU of all its threads so far
    [ -n "$1" ] || { echo 0; return; }
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s}'
}

# typing MODE (on, off or none): prints "pastrel_ms server_ms wall_ms"
typing() {
    local mode=$1 app="" a0 s0 wall
    wine "$bench" seed "${mode/none/off}" </dev/null
    if [ "$mode" != none ]; then
        wine "$bench" start </dev/null
        app=$(wine_process 'pastrel\.exe')
    fi
    a0=$(run_ns "$app")
    s0=$(run_ns "$server")
    wall=$(wine "$bench" type 1000 </dev/null | tr -d '\r')
    echo "$(( ($(run_ns "$app") - a0) / 1000000 )) $(( ($(run_ns "$server") - s0) / 1000000 )) $wall"
    if [ "$mode" != none ]; then
        wine "$probe" exit </dev/null >/dev/null
    fi
}

echo "Wine $(wine --version | sed 's/^wine-//'), display $DISPLAY"
echo "1000 characters typed into notepad:  pastrel.exe CPU ms, wineserver CPU ms, wall ms"
read -r on_app on_server on_wall <<<"$(typing on)"
echo "  expansion on:       $on_app $on_server $on_wall"
read -r off_app off_server off_wall <<<"$(typing off)"
echo "  expansion off:      $off_app $off_server $off_wall"
read -r _ none_server none_wall <<<"$(typing none)"
echo "  program not running: - $none_server $none_wall"
secs_of() { awk -v ms="$1" 'BEGIN {printf "%.2f s", ms / 1000}'; }
bench_row "abbreviation watcher, 1000 characters typed into an editor, expansion on (beside it off, and the program not running)" \
    "Windows (Wine)" \
    "pastrel.exe $on_app ms of CPU (off: $off_app ms); wineserver $on_server ms (off: $off_server ms, not running: $none_server ms); typing $(secs_of "$on_wall") (off: $(secs_of "$off_wall"), not running: $(secs_of "$none_wall"))"

wine "$bench" seed on </dev/null
wine "$bench" start </dev/null
times=$(wine "$bench" latency "$runs" </dev/null | tr -d '\r')
echo "the space after ;big to the last of its 200 characters in notepad, ms:" $times
med=$(printf '%s\n' $times | median)
bench_row "abbreviation of 200 characters, the trigger key to its last character in the editor" \
    "Windows (Wine)" "$med ms (median of $runs)"

. bench/proc_cost.sh
app=$(wine_process 'pastrel\.exe')
echo "idle ${secs} s with expansion on"
header
measure "pastrel.exe (expansion on)" "$app" "  wineserver" "$server"
bench_row "idle ${secs} s, expansion on" "Windows (Wine)" "$(idle_figure "${measured[0]}")"
wine "$probe" exit </dev/null >/dev/null
