#!/usr/bin/env bash
# Keeping snippets in order on the real Linux program, with real clicks and keys on its
# settings window: Move up and Ctrl+Down rewrite the stored order and the next click on the
# docked icon shows the new order; the find box narrows the list and Delete removes the
# snippet the narrowed row shows, not the one stored at that row.
# Usage: order_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$1"
settings_hidden() { ! settings_shown; }
# The stored captions in index order, on one line.
stored_order() {
    sqlite3 "$db" "select value from vals where name = 'Caption' and value <> ''
                   and path like '%Pastrel\\%' order by cast(substr(path, length('$key') + 2)
                   as integer)" | paste -sd' '
}
order_is() { [ "$(stored_order)" = "$1" ]; }
clipboard() { timeout 2 xclip -selection clipboard -o 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
first_snippet_is() {  # the first snippet of the popup, chosen, lands on the clipboard
    sleep 0.5  # past the double-click time since the last click on the icon
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    x_wait menu_open
    xdotool key Down Down Down Down Down Down Return
    x_wait clipboard_is "$1"
}

ensure_window_manager
start_tray_host

seed_store --item Alpha "alpha text" --item Beta "beta text" --item Gamma "gamma text" \
    mon=0 chk_typeit=0
start_app
check "the popup starts with Alpha" first_snippet_is "alpha text"

open_settings
click_on 60 56  # the first row of the list
xdotool key End  # the last row: Gamma
sleep 0.2
click_on 54 305  # cmd_up
check "Move up stores Gamma above Beta" x_wait order_is "Alpha Gamma Beta"
click_on 60 56  # the first row: Alpha
xdotool key ctrl+Down
check "Ctrl+Down stores Alpha below Gamma" x_wait order_is "Gamma Alpha Beta"
echo "     stored order: $(stored_order)"
click_on 236 355  # cmd_cancel
x_wait settings_hidden
check "the next popup starts with the moved snippet" first_snippet_is "gamma text"

# Narrowed to "beta", the first row is Beta (stored third): Delete removes Beta only.
open_settings
click_on 334 305  # txt_find
xdotool type --delay 20 "BETA"
sleep 0.3
click_on 60 56  # the first row of the narrowed list
click_on 148 275  # cmd_delete
check "Delete on the narrowed row removes the snippet it shows" x_wait order_is "Gamma Alpha"
echo "     stored order: $(stored_order)"
# Escape empties the find box: the first row is Gamma again, and Move down acts on it.
click_on 334 305  # txt_find
xdotool key Escape
sleep 0.3
click_on 60 56
click_on 138 305  # cmd_down
check "after Escape every row shows and the first is Gamma" x_wait order_is "Alpha Gamma"
check "the program still runs" running "$app"
stop_app

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
