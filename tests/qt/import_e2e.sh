#!/usr/bin/env bash
# Import on the real Linux program under X with trayer and openbox, through its own file
# dialog: a FIFO whose writer never writes is refused with a message instead of holding the
# program, and a real click on the docked icon opens the menu afterwards; a snippet file is
# imported whole, and its snippets deliver from the menu. (The file dialog opens a folder
# rather than choosing it; the core tests refuse one.)
# Usage: import_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"
e2e_script_start "$@"

clipboard_is() { [ "$(timeout 2 xclip -selection clipboard -o 2>/dev/null)" = "$1" ]; }
# The file dialog and the program's messages are titled alike.
box_open() { xdotool search --onlyvisible --name '^Varnock Pastrel$' >/dev/null 2>&1; }
no_box() { ! box_open; }
settings_window() { xdotool search --onlyvisible --name '^Pastrel Setting Screen$' | head -1; }
captions_stored() { sqlite3 "$db" "select count(*) from vals where name='Caption' and value<>''"; }
# import_path PATH: Import on the Keyboard tab (the button's middle at 96 DPI), the path
# typed into the file dialog, which closes.
import_path() {
    xdotool windowactivate --sync "$settings" 2>/dev/null || true
    xdotool mousemove --window "$settings" 140 313 click 1
    x_wait box_open
    sleep 0.3
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Varnock Pastrel$' |
        head -1)" 2>/dev/null || true
    xdotool type --delay 10 "$1"
    xdotool key Return
}
# The message of the import is the one box left; Return closes it.
close_message() {
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Varnock Pastrel$' |
        head -1)" key Return 2>/dev/null || true
    x_wait no_box
}
click_icon_opens_menu() {
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    x_wait menu_open || return 1
    xdotool key Escape
    x_wait menu_closed
}

ensure_window_manager
start_tray_host
seed_store --item "Mine" "my own" mon=0 chk_typeit=0
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks in the tray" x_wait icon_docked
sleep 0.5
xdotool mousemove --window "$(icon_window)" 10 10 click 3
check "a right click opens the settings window" x_wait settings_window
settings=$(settings_window)
xdotool windowactivate --sync "$settings" 2>/dev/null || true
xdotool mousemove --window "$settings" 322 20 click 1  # the Keyboard tab
sleep 0.3

# A FIFO with a writer that holds it open and never writes: a read would never end.
mkfifo "$work/pipe.json"
sleep 600 3<>"$work/pipe.json" &
pids+=($!)
import_path "$work/pipe.json"
sleep 0.5
check "a FIFO is refused with a message at once" x_wait box_open
import -window root "$shots/import-fifo-refused.png"
close_message
check "  and a real click on the icon opens the menu" click_icon_opens_menu
check "  and nothing was added" test "$(captions_stored)" -eq 1

printf '%s\n' '{"format": "pastrel-snippets", "version": 1, "snippets": [' \
    '{"caption": "Imported greeting", "text": "Hello from the file"},' \
    '{"caption": "Zero\u0000in it", "text": "a\u0000b", "abbreviation": "abcdefghijklmnopqrstuvwxyz0123456789"}]}' \
    >"$work/carried.json"
import_path "$work/carried.json"
check "a snippet file is imported with a closing message" x_wait box_open
import -window root "$shots/import-done.png"
close_message
check "  and its two snippets are stored" test "$(captions_stored)" -eq 3
check "  the NUL characters left out" \
    test "$(sqlite3 "$db" "select count(*) from vals where name='Caption' and value='Zeroin it'")" -eq 1
xdotool mousemove --window "$(icon_window)" 10 10 click 1
x_wait menu_open
sleep 0.3
# About, Settings, Exit, the two dates, then the snippets: the imported one is the seventh.
xdotool key --delay 60 Down Down Down Down Down Down Down Return
check "  and the imported snippet delivers from the menu" x_wait clipboard_is "Hello from the file"
check "the program runs on" kill -0 "$app"

echo "screenshots in $shots"
check_summary
