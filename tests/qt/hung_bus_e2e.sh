#!/usr/bin/env bash
# Abbreviations with an accessibility bus that never answers: the bus launcher's name is on
# the session bus, but the bus it names takes the connection and stays silent. ";sig " typed
# into a text window still becomes the snippet at once, each time: asking whether the focus
# is a password field gives up within its fifth of a second instead of holding the program.
# Usage: hung_bus_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$@"
signature="Kind regards, Anna Berg"

ensure_window_manager
start_tray_host
setxkbmap us

start_session_bus
/usr/bin/python3 "$(dirname "$0")/hung_a11y_bus.py" "$work/a11y" >>"$work/bus.log" 2>&1 &
pids+=($!)
x_wait test -e "$work/a11y.ready"

seed_store --item Signature "$signature" --abbrev ';sig' mon=0 chk_wav=0 chk_expand=1
"$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks" x_wait icon_docked

"$helper" type "$work/typed.txt" >/dev/null 2>&1 &
target=$!
pids+=("$target")
x_wait xdotool search --all --onlyvisible --pid "$target" --name '^Typing Target$'
xdotool windowactivate --sync \
    "$(xdotool search --all --onlyvisible --pid "$target" --name '^Typing Target$' | head -1)"
sleep 0.5
holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }

# Three seconds each, where a wait on the silent bus without a limit would take 25.
xdotool type --delay 20 ';sig '
check "\";sig \" becomes the snippet although the accessibility bus never answers" \
    wait_for 60 holds "$work/typed.txt" "$signature "
xdotool type --delay 20 ';sig '
check "  and so does the next one" wait_for 60 holds "$work/typed.txt" "$signature $signature "
check "  and the program did reach the silent bus" test -s "$work/a11y.connected"
echo "     typed: $(cat "$work/typed.txt" 2>/dev/null)"

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
