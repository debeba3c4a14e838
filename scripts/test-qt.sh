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
# Each end-to-end script runs, whatever the one before it found.
status=0
e2e() {  # e2e NAME SECONDS ARGS...: tests/qt/NAME.sh on the program
    local name=$1 secs=$2
    shift 2
    echo "=== $name on display $DISPLAY"
    timeout "$secs" "tests/qt/$name.sh" build/linux/src/platform/qt/pastrel "$@" || {
        echo "=== FAILED: $name"
        status=1
    }
}
e2e e2e 600 "$shots"
e2e startup_e2e 180
e2e popup_e2e 300 "$shots/popup"
e2e services_e2e 300
e2e typing_e2e 300 "$shots/typing"
e2e delivery_e2e 180
e2e picker_e2e 300 "$shots/picker"
e2e hotkey_e2e 180 "$shots/hotkey"
e2e team_e2e 180 "$shots/team"
e2e import_e2e 120 "$shots/import"
e2e paste_e2e 180 "$shots/paste"
e2e expand_e2e 180
e2e fillin_e2e 120 "$shots/fillin"
e2e ending_e2e 180
e2e password_e2e 120
e2e hung_bus_e2e 60
e2e store_e2e 120
e2e cli_e2e 60
e2e channel_e2e 120 "$shots/channel"
e2e settings_e2e 180
e2e order_e2e 60
e2e contract_e2e 60
echo "=== wayland_e2e in a headless sway"
timeout 120 tests/wayland/wayland_e2e.sh build/linux/src/platform/qt/pastrel || {
    echo "=== FAILED: wayland_e2e"
    status=1
}
exit $status
