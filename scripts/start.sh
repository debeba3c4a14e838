#!/usr/bin/env bash
# Installs what the Linux program needs, builds it and starts it in the tray of the
# current display. Without a display it starts a private Xvfb with a tray host, runs the
# program there and writes screenshots of the tray menu and the settings window instead.
set -euo pipefail
cd "$(dirname "$0")/.."

# Only what the program needs; scripts/test.sh installs the test tools as well.
scripts/install-deps.sh run
# The app preset builds the program and the store seeding tool of the screenshots, and no
# tests: it needs no package beyond those above.
cmake --preset app >/dev/null
cmake --build build/app -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
program=build/app/src/platform/qt/pastrel

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    # The program ends through its tray menu (Exit) or by closing its settings window;
    # a second start while it runs ends at once.
    nohup "$program" >/dev/null 2>&1 &
    echo "Pastrel runs in the tray of display $DISPLAY (pid $!)."
    echo "Left click on its icon for the menu, right click for the settings window."
    exit 0
fi

# The screenshots script ends the program, the tray host and the X server when it is done.
shots=build/app/start-screenshots
echo "No display: running Pastrel on a private X server to take screenshots."
PASTREL_PROGRAM="$program" scripts/screenshots-qt.sh "$shots" >/dev/null
echo "Screenshots of the tray menu and the settings window are in $(cd "$shots" && pwd):"
echo "  popup.png (the tray menu), settings-*.png (the five tabs), about.png (the About box),"
echo "  picker.png and picker-search.png (the snippet picker)"
