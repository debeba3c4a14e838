#!/usr/bin/env bash
# Fill-in window time of the Windows program under Wine: from the abbreviation of a template
# that asks for values, its four keys sent at once into notepad, to its fill-in window on the
# screen, with 3000 other stored snippets (or the count given), median of several
# choices. The probe types with SendInput and looks for the window every millisecond.
#   bench/win32_fillin.sh [COUNT]     RUNS=7 PRESET=win32 by default
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
n=${1:-3000}
runs=${RUNS:-7}
preset=${PRESET:-win32}

. tests/win32/wine_env.sh
# With a window manager, as the end-to-end tests of abbreviations run: without one the
# focus under Wine is not reliable enough for typed keys.
cmake --preset "$preset" >/dev/null
cmake --build "build/$preset" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
trap wine_env_stop EXIT
wine_env_start openbox
probe="build/$preset/pastrel_probe.exe"

wine "$probe" seed "$n" chk_expand=1 </dev/null
key='HKCU\Software\Varnock Inc\Pastrel'
wine reg add "$key\\$n" /v Caption /d Ticket /f >/dev/null </dev/null
wine reg add "$key\\$n" /v Text /d 'Hello {{input:Name}}, ticket {{input:Ticket}} is closed.{{cursor}}' /f >/dev/null </dev/null
wine reg add "$key\\$n" /v Fields /d 1 /f >/dev/null </dev/null
wine reg add "$key\\$n" /v Abbreviation /d ';tk' /f >/dev/null </dev/null
wine reg add "$key" /v Number /d "$n" /f >/dev/null </dev/null
wine "$probe" start </dev/null
times="$(wine "$probe" fillin-time "$runs" </dev/null | tr -d '\r' | tr '\n' ' ')"
wine "$probe" exit </dev/null
wine "$probe" seed 0 </dev/null
# shellcheck disable=SC2086  # one value a word
median=$(median $times)
printf '%-8s %-10s %s\n' items "median ms" "each abbreviation"
printf '%-8s %-10s %s\n' "$((n + 1))" "$median" "$times"
bench_row "fill-in window, abbreviation typed to the window shown, $((n + 1)) items" "Windows (Wine)" "$median ms"
