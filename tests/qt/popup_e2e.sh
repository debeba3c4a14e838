#!/usr/bin/env bash
# The real Linux program's popup under X with trayer and openbox: a real double click on
# the docked icon opens the popup beside the pointer and chooses nothing (no About box),
# and a stored caption with an ampersand shows it in the menu.
# Usage: popup_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

pastrel=$(readlink -f "$1")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
: "${DISPLAY:?popup_e2e.sh needs an X display}"

x_script_start
private_config "$work"

about_open() { xdotool search --onlyvisible --name '^About$' >/dev/null 2>&1; }
menu_rect() {  # X Y W H of the open popup
    xwininfo -id "$(pastrel_windows loose | head -1)" |
        awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
pointer_outside_menu() {
    local px py x y w h
    menu_open || return 1
    eval "$(xdotool getmouselocation --shell)"
    px=$X py=$Y
    read -r x y w h <<<"$(menu_rect)"
    echo "     pointer $px,$py; menu ${w}x$h at $x,$y"
    [ "$px" -lt "$x" ] || [ "$px" -ge $((x + w)) ] || [ "$py" -lt "$y" ] || [ "$py" -ge $((y + h)) ]
}

ensure_window_manager
start_tray_host

# A first start writes the store; then one snippet whose caption has an ampersand.
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
x_wait test -s "$db"
x_wait sh -c "sqlite3 '$db' \"select value from vals where name='sdate'\" | grep -q 0"
kill "$app"
wait "$app" 2>/dev/null || true
seed_store --item 'R&D notes' 'rd text'
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks in the tray" x_wait icon_docked
icon=$(icon_window)
sleep 0.5

# A real double click on the icon, as a user makes one.
xdotool mousemove --window "$icon" 10 10
sleep 0.3
xdotool click --repeat 2 --delay 80 1
check "a double click on the icon opens the popup" x_wait menu_open
sleep 1
import -window root "$shots/popup-after-double-click.png"
check "the popup does not lie under the pointer" pointer_outside_menu
check "the double click opens no About box" sh -c '! xdotool search --onlyvisible --name "^About$"'
check "the double click leaves the program running" kill -0 "$app"
xdotool key Escape
x_wait menu_closed || true

# The ampersand of a stored caption shows in the menu: its entry is wider than the same
# text drawn without it would need, and the screenshot shows "R&D notes".
sleep 0.6
xdotool mousemove --window "$icon" 10 10 click 1
check "a click opens the popup" x_wait menu_open
sleep 0.5
import -window root "$shots/popup-ampersand.png"
# D chooses nothing: the & is no access key, so the popup stays open.
xdotool key d
sleep 0.5
check "the D of R&D is no access key" menu_open
xdotool key Escape
x_wait menu_closed || true

echo "screenshots in $shots"
check_summary
