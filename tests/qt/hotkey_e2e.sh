#!/usr/bin/env bash
# The global hotkey of the real Linux program on an X display with trayer and openbox,
# worked with real clicks and keys: a combination another program held at start and has
# let go since is taken when it is pressed in the key box again, with Apply or with OK, and
# then opens the picker, whose choice is typed into the window in front; Backspace or Delete
# empties the key box and switches the hotkey off, in the store too; and the hotkey pressed
# while the tray menu is open loses nothing.
# Usage: hotkey_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$@"
holder=$(dirname "$pastrel")/../../../tests/qt/hotkey_holder
settings_window() { xdotool search --onlyvisible --name '^Pastrel Setting Screen$' | head -1; }
settings_shown() { [ -n "$(settings_window)" ]; }
settings_hidden() { ! settings_shown; }
message_box() { xdotool search --onlyvisible --name '^Varnock Pastrel$' 2>/dev/null | head -1; }
box_open() { [ -n "$(message_box)" ]; }
box_closed() { ! box_open; }
picker() { xdotool search --onlyvisible --name '^Pastrel$' 2>/dev/null | head -1; }
picker_active() { [ -n "$(picker)" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$(picker)" ]; }
picker_closed() { [ -z "$(picker)" ]; }
stored() { sqlite3 "$db" "select value from vals where path='$key' and name='$1'"; }
value_is() { [ "$(stored "$1")" = "$2" ]; }
# The value is stored, and empty (a missing one reads as empty too).
value_is_empty() {
    [ "$(sqlite3 "$db" "select count(*) from vals where path='$key' and name='$1' and value=''")" = 1 ]
}
typed_is() { [ "$(cat "$work/typed.txt" 2>/dev/null)" = "$1" ]; }
hotkey() { xdotool key --clearmodifiers ctrl+shift+Insert; }

# The settings window from a right click on the docked icon, on its Keyboard tab; $settings
# is its window.
open_keyboard_tab() {
    sleep 0.5  # past the double-click time since the last click on the icon
    xdotool mousemove --window "$(icon_window)" 10 10 click 3
    x_wait settings_shown
    settings=$(settings_window)
    sleep 0.3
    click_on 321 20  # the Keyboard tab's header
}
click_on() {  # click_on X Y, in the settings window's client area
    xdotool windowactivate --sync "$settings" 2>/dev/null || true
    xdotool mousemove --window "$settings" "$1" "$2" click 1
    sleep 0.2
}
# A text window of the test helper in front, writing what it receives to typed.txt.
target_in_front() {
    if [ -z "${target:-}" ] || ended "$target_pid"; then
        "$helper" type "$work/typed.txt" >/dev/null 2>&1 &
        target_pid=$!
        pids+=("$target_pid")
        x_wait xdotool search --all --onlyvisible --pid "$target_pid" --name '^Typing Target$'
        target=$(xdotool search --all --onlyvisible --pid "$target_pid" --name '^Typing Target$' | head -1)
    fi
    xdotool windowactivate --sync "$target"
    xdotool key ctrl+a BackSpace
    sleep 0.3
}
# An xterm in front, for a press of the hotkey that no grab takes: Qt's text window of the
# helper crashes on Ctrl+Shift+Insert with no clipboard owner.
xterm_in_front() {
    if [ -z "${xterm_pid:-}" ] || ended "$xterm_pid"; then
        xterm -title 'Key Target' &
        xterm_pid=$!
        pids+=("$xterm_pid")
        x_wait xdotool search --onlyvisible --name '^Key Target$'
    fi
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Key Target$' | head -1)"
    sleep 0.3
}
# The picker from a real press of the hotkey in front of the text window, "sig" and Enter.
choose_by_hotkey() {
    target_in_front
    hotkey
    x_wait picker_active || return 1
    xdotool type --delay 30 "sig"
    xdotool key Return
    x_wait typed_is "Kind regards, Alex"
}

ensure_window_manager
start_tray_host

# Another program holds the key at start; once it has let go, the same combination pressed
# in the key box and confirmed with Apply, or with OK, brings the hotkey back.
for confirm in apply ok; do
    echo "--- confirmed with $confirm"
    rm -f "$db" "$db-wal" "$db-shm" "$work/typed.txt"
    seed_store --item Signature "Kind regards, Alex" mon=0 chk_typeit=1
    "$holder" >"$work/holder.out" &
    holder_pid=$!
    pids+=("$holder_pid")
    x_wait grep -q held "$work/holder.out"
    start_app
    check "the key held elsewhere is reported" x_wait box_open
    xdotool windowactivate --sync "$(message_box)" 2>/dev/null || true
    xdotool key Return
    x_wait box_closed
    kill "$holder_pid"
    x_wait ended "$holder_pid"
    open_keyboard_tab
    click_on 340 64  # txt_hotkey
    hotkey
    sleep 0.3
    import -window root "$shots/hotkey-entered-$confirm.png"
    if [ "$confirm" = apply ]; then
        click_on 316 355  # cmd_apply
    else
        click_on 156 355  # cmd_ok
        check "OK asks about the unsaved change" x_wait box_open
        xdotool key alt+y
        check "Yes hides the settings window" x_wait settings_hidden
    fi
    check "$confirm stores the combination" x_wait value_is hotkey "Ctrl+Shift+Insert"
    check "after $confirm the hotkey opens the picker and its choice is typed" choose_by_hotkey
    echo "     typed: $(cat "$work/typed.txt" 2>/dev/null)"
    check "the program runs on" running "$app"
    stop_app
done

# Backspace, or Delete, in the key box empties it: the hotkey is off at once, Apply stores
# the empty key, and the next start leaves the hotkey off too.
for clear_key in BackSpace Delete; do
    echo "--- the key box emptied with $clear_key"
    rm -f "$db" "$db-wal" "$db-shm"
    seed_store --item Signature "Kind regards, Alex" mon=0 chk_typeit=1
    start_app
    open_keyboard_tab
    click_on 340 64  # txt_hotkey
    xdotool key "$clear_key"
    sleep 0.3
    import -window root "$shots/hotkey-emptied-$clear_key.png"
    click_on 316 355  # cmd_apply
    check "Apply stores the emptied key box as no hotkey" x_wait value_is_empty hotkey
    xterm_in_front
    hotkey
    sleep 1
    check "the hotkey opens no picker once the box is empty" picker_closed
    stop_app
    start_app
    xterm_in_front
    hotkey
    sleep 1
    check "nor after a new start" picker_closed
    check "the program runs on" running "$app"
    stop_app
done

# The hotkey while the tray menu is open: the menu holds the keyboard (Qt grabs it for
# the popup), so X gives the press to the menu and the program's key grab never fires.
# Nothing is lost: no picker opens under the menu, the menu goes on taking its keys and
# delivers, and once it has closed the hotkey opens the picker again.
rm -f "$db" "$db-wal" "$db-shm"
seed_store --item Signature "Kind regards, Alex" --item Other "other text" mon=0 chk_typeit=1
start_app
target_in_front
sleep 0.5
xdotool mousemove --window "$(icon_window)" 10 10 click 1
check "a click on the icon opens the menu" x_wait menu_open
hotkey
sleep 1
import -window root "$shots/hotkey-over-menu.png"
check "the hotkey over the open menu opens no picker" picker_closed
check "the menu stays open" menu_open
xdotool key Down Down Down Down Down Down Return  # past the head and the dates: Signature
check "the menu still takes its keys and delivers" x_wait typed_is "Kind regards, Alex"
check "the menu has closed" x_wait menu_closed
check "then the hotkey opens the picker and its choice is typed" choose_by_hotkey
check "the program runs on" running "$app"
stop_app

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
