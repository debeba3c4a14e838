#!/usr/bin/env bash
# The real Linux program with a settings store it cannot write: the icon docks first, then
# the message says so once, and the program runs on with its defaults.
# Usage: startup_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

pastrel=$(readlink -f "$1")
: "${DISPLAY:?startup_e2e.sh needs an X display}"
x_script_start
private_config "$work"

message_open() { xdotool search --onlyvisible --name '^Varnock Pastrel$' >/dev/null 2>&1; }

ensure_window_manager
start_tray_host

# The store's folder is a plain file: no user, root included, can make the store there.
mkdir -p "$XDG_CONFIG_HOME"
echo "not a folder" >"$XDG_CONFIG_HOME/Varnock Inc"
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
check "the message about the store comes up" x_wait message_open
check "the icon is docked while the message is open" icon_docked
import -window root "$work/unwritable.png" 2>/dev/null || true
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Varnock Pastrel$' | head -1)" \
    2>/dev/null || true
xdotool key Return
check "OK closes the message" x_wait sh -c "! xdotool search --onlyvisible --name '^Varnock Pastrel\$'"
check "the program runs on" kill -0 "$app"
xdotool mousemove --window "$(icon_window)" 10 10 click 1
check "the popup opens from the icon" x_wait menu_open
xdotool key Escape
check "the store's folder was left alone" grep -qx "not a folder" "$XDG_CONFIG_HOME/Varnock Inc"

check_summary
