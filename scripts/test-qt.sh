#!/usr/bin/env bash
# Builds the Linux program and runs the Qt backend's tests: the widget tests on Qt's
# offscreen platform, then the program itself under X with a tray host and a window
# manager (a private Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/qt/x-session.sh
trap stop_display EXIT

werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake --preset linux -DPASTREL_WERROR=$werror >/dev/null
cmake --build build/linux -j"$(nproc)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/linux --output-on-failure -R '^qt\.'

with_display
shots=build/linux/e2e-screenshots
rm -rf "$shots"  # no picture of an earlier run left behind
echo "End-to-end run on display $DISPLAY"
timeout 600 tests/qt/e2e.sh build/linux/src/platform/qt/pastrel "$shots"
echo "Typing on other keyboard layouts, on display $DISPLAY"
timeout 300 tests/qt/typing_e2e.sh build/linux/src/platform/qt/pastrel "$shots/typing"
