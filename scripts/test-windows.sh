#!/usr/bin/env bash
# Builds the Windows program (32- and 64-bit) with MinGW-w64, checks the size of both exes,
# and runs every test of both builds under Wine: the core tests against the real registry,
# and the end-to-end tests of pastrel.exe inside a private Xvfb display with a window manager
# (openbox) and a tray host. Without a window manager Wine's X11 driver waits two seconds for
# one whenever a shown window goes away; the tests that click the docked icon for real run on
# a second display without one.
set -euo pipefail
cd "$(dirname "$0")/.."

werror=OFF
[ -n "${CI:-}" ] && werror=ON
jobs="$(nproc)"

for preset in win32 win64; do
    cmake --preset "$preset" -DPASTREL_WERROR=$werror >/dev/null
    cmake --build "build/$preset" -j"$jobs"
done

status=0
# The shipped exes stay within their size budget.
echo "=== the size of pastrel.exe"
scripts/exe-size.sh || status=1

. tests/win32/wine_env.sh
trap wine_env_stop EXIT
wine_env_start openbox

for preset in win32 win64; do
    echo "=== $preset under Wine"
    if ! ctest --test-dir "build/$preset" --output-on-failure -LE no_wm </dev/null; then
        status=1
    fi
done

# The real clicks on the docked icon, on a fresh display without a window manager: with
# one running when the icon is added, Wine's docked icon neither paints nor takes clicks.
wine_env_stop
wine_env_start
for preset in win32 win64; do
    echo "=== $preset under Wine, real clicks on the tray icon"
    if ! ctest --test-dir "build/$preset" --output-on-failure -L no_wm </dev/null; then
        status=1
    fi
done

# The sound, heard on a PulseAudio sink of the script's own.
wine_env_stop
for preset in win32 win64; do
    echo "=== $preset under Wine, the sound"
    if ! timeout 300 tests/win32/sound_e2e.sh "$preset"; then
        status=1
    fi
done
exit $status
