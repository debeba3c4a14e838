#!/usr/bin/env bash
# The Windows program's cost while nothing happens, under Wine, with Monitor and Type It
# both on: CPU time and context switches of the Linux process that runs pastrel.exe (and of
# the wineserver) over an idle period, next to Wine's notepad idling in the same way, which
# shows what Wine itself costs.
# Usage: bench/win32_idle.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
secs=${1:-60}

cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$(nproc)" >/dev/null

. tests/win32/wine_env.sh
app=""
editor=""
cleanup() {
    for p in $app $editor ${launcher:-} ${editor_launcher:-}; do kill "$p" 2>/dev/null || true; done
    wine_env_stop
}
trap cleanup EXIT
wine_env_start openbox

wine build/win32/pastrel_probe.exe seed 2 mon=1 chk_typeit=1 </dev/null

wine build/win32/pastrel.exe </dev/null >/dev/null 2>&1 &
launcher=$!
wine notepad.exe </dev/null >/dev/null 2>&1 &
editor_launcher=$!
sleep 5
app=$(wine_process 'pastrel\.exe')
editor=$(wine_process 'notepad\.exe')
server=$(wine_server_process)

. bench/proc_cost.sh
echo "Wine $(wine --version | sed 's/^wine-//'), display $DISPLAY; idle ${secs} s"
header
if [ -n "$server" ]; then
    measure "pastrel.exe (mon 1, typeit 1)" "$app" "notepad.exe (reference)" "$editor" \
        "  wineserver" "$server"
else
    measure "pastrel.exe (mon 1, typeit 1)" "$app" "notepad.exe (reference)" "$editor"
fi
bench_row "idle ${secs} s, Monitor and Type It on" "Windows (Wine)" "$(idle_figure "${measured[0]}")"
echo "threads: pastrel.exe $(ls /proc/"$app"/task | wc -l), notepad.exe $(ls /proc/"$editor"/task | wc -l)"
