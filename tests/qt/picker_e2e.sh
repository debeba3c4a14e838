#!/usr/bin/env bash
# The snippet picker of the real Linux program under X with trayer and openbox: the global
# hotkey, pressed as a user presses it, opens the picker at the pointer in front of a text
# window; typing narrows the list, Enter types the snippet into the window that was in
# front, Escape delivers nothing; the key works with Num Lock on; and when another program
# holds the key, the program says so and keeps running in the tray.
# Usage: picker_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

pastrel=$(readlink -f "$1")
tests_bin=$(dirname "$pastrel")/../../../tests/qt
helper=$tests_bin/e2e_helper
holder=$tests_bin/hotkey_holder
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
: "${DISPLAY:?picker_e2e.sh needs an X display}"

x_script_start
private_config "$work"

start_app() {
    "$pastrel" >"$work/pastrel.log" 2>&1 &
    app=$!
}
stop_app() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
}
picker() { xdotool search --onlyvisible --name '^Pastrel$' 2>/dev/null | head -1; }
picker_open() { [ -n "$(picker)" ]; }
picker_closed() { [ -z "$(picker)" ]; }
picker_active() { [ -n "$(picker)" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$(picker)" ]; }
typed() { cat "$work/typed.txt" 2>/dev/null || true; }
captions() { sqlite3 "$db" "select count(*) from vals where name='Caption'"; }
hotkey() { xdotool key --clearmodifiers ctrl+shift+Insert; }

ensure_window_manager
start_tray_host

# A few snippets, one of them a separator, with Type It and the monitor on.
seed_store --item Signature "Kind regards, Alex" --item - - \
    --item "Office address" "1 Main Street, Zürich" --item "Opening hours" "Mo-Fr 8-17" \
    mon=1 chk_typeit=1
start_app
check "the icon docks in the tray" x_wait icon_docked
"$helper" type "$work/typed.txt" >/dev/null 2>&1 &
helper_pid=$!
pids+=("$helper_pid")
# This run's own text window: one of an earlier run may still be on the display.
x_wait xdotool search --all --onlyvisible --pid "$helper_pid" --name '^Typing Target$'
target=$(xdotool search --all --onlyvisible --pid "$helper_pid" --name '^Typing Target$' | head -1)
xdotool windowactivate --sync "$target"
sleep 0.3
before=$(captions)
echo "     target $target, active $(xdotool getactivewindow 2>/dev/null)"

# The hotkey with the pointer in the middle of the screen.
xdotool mousemove 400 300
hotkey
check "the hotkey opens the picker" x_wait picker_open
check "the picker has the keyboard focus, in front of the text window" x_wait picker_active
at_pointer() {
    local x y
    x=$(xwininfo -id "$(picker)" | awk '/Absolute upper-left X:/ {print $4}')
    y=$(xwininfo -id "$(picker)" | awk '/Absolute upper-left Y:/ {print $4}')
    echo "     picker at $x,$y for the pointer at 400,300"
    [ "$x" -ge 395 ] && [ "$x" -le 420 ] && [ "$y" -ge 295 ] && [ "$y" -le 340 ]
}
check "the picker opens at the pointer" at_pointer
check "the picker stays out of the taskbar" sh -c \
    "xprop -id $(picker) _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR"
import -window root "$shots/picker-open.png"
# "hours" is only in one caption; its text is typed into the text window.
xdotool type --delay 30 "hours"
sleep 0.4
import -window root "$shots/picker-narrowed.png"
xdotool key Return
check "Enter types the chosen snippet into the window that was in front" \
    x_wait sh -c "[ \"\$(cat '$work/typed.txt' 2>/dev/null)\" = 'Mo-Fr 8-17' ]"
echo "     typed: $(typed)"
check "the picker closes after the delivery" picker_closed

# Words in any order, accents ignored: the text of a snippet matches too.
xdotool windowactivate --sync "$target"
xdotool key ctrl+a BackSpace
sleep 0.3
hotkey
x_wait picker_active
xdotool type --delay 30 "zurich main"
sleep 0.3
xdotool key Return
check "a search on the text, accents ignored, delivers that snippet" \
    x_wait sh -c "[ \"\$(cat '$work/typed.txt' 2>/dev/null)\" = '1 Main Street, Zürich' ]"

# The hotkey again, then Escape: nothing is typed.
xdotool windowactivate --sync "$target"
xdotool key ctrl+a BackSpace
sleep 0.3
hotkey
check "the hotkey opens the picker again" x_wait picker_active
xdotool type --delay 30 "sig"
xdotool key Escape
check "Escape closes the picker" x_wait picker_closed
sleep 1
check "Escape delivers nothing" test -z "$(typed)"

# A click elsewhere closes it and delivers nothing.
hotkey
x_wait picker_active
# The text window's top right corner, away from the picker.
width=$(xwininfo -id "$target" | awk '/Width:/ {print $2}')
xdotool mousemove --window "$target" $((width - 30)) 20 click 1
check "a click on another window closes the picker" x_wait picker_closed
sleep 0.5
check "the click delivers nothing" test -z "$(typed)"

# With Num Lock on, the same key opens it.
xdotool key Num_Lock
sleep 0.2
hotkey
check "the hotkey works with Num Lock on" x_wait picker_active
xdotool key Return  # the first row: Signature
check "with Num Lock on, Enter delivers the first row" \
    x_wait sh -c "[ \"\$(cat '$work/typed.txt' 2>/dev/null)\" = 'Kind regards, Alex' ]"
xdotool key Num_Lock
sleep 1
check "the program's own deliveries are not captured by the monitor ($before captions)" \
    test "$(captions)" = "$before"
# The monitor still runs: a text another program copies now is stored.
printf 'Copied after the deliveries' | xclip -selection clipboard -quiet >/dev/null 2>&1 &
pids+=($!)
stored_more() { [ "$(captions)" -gt "$before" ]; }
check "  while a text another program copies next is stored" x_wait stored_more
check "the program runs on" kill -0 "$app"
stop_app

# Another program holds the key: the program says so, names it, and runs on in the tray.
"$holder" >"$work/holder.out" &
pids+=($!)
x_wait grep -q held "$work/holder.out"
start_app
check "a key held by another program is reported" \
    x_wait xdotool search --onlyvisible --name '^Varnock Pastrel$'
sleep 0.3
import -window root "$shots/hotkey-taken.png"
message=$(xdotool search --onlyvisible --name '^Varnock Pastrel$' | head -1)
xdotool windowactivate --sync "$message" 2>/dev/null || true
xdotool key Return
check "the message closes" x_wait sh -c "! xdotool search --onlyvisible --name '^Varnock Pastrel\$'"
check "the icon docks in the tray although the key is taken" x_wait icon_docked
sleep 0.5
xdotool mousemove --window "$(icon_window)" 10 10 click 1
check "a click on the icon still opens the popup" x_wait menu_open
xdotool key Escape
check "the program runs on with the key taken" kill -0 "$app"

echo "screenshots in $shots"
if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
