#!/usr/bin/env bash
# The settings window of the real Linux program on an X display with trayer and openbox,
# worked with real clicks and keys: Monitor unchecked and checked again on the shown window
# captures the next copy at once; Yes at OK's question stores the text typed after the
# snippet's caption was saved; Shift+Tab walks the Keyboard tab as it reads; and a snippet
# chosen after the window in front was closed goes to the clipboard with a word; "Fill in
# fields" is saved with its snippet, and Save refuses a template that does not read.
# Usage: settings_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$1"
message_box() { xdotool search --onlyvisible --name '^Varnock Pastrel$' 2>/dev/null | head -1; }
box_open() { [ -n "$(message_box)" ]; }
copy() {  # another program's copy, kept by xclip
    echo -n "$1" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
    pids+=($!)
}
clipboard() { timeout 2 xclip -selection clipboard -o 2>/dev/null || true; }
caption_stored() { [ "$(sqlite3 "$db" "select count(*) from vals where name='Caption' and value='$1'")" -ge 1 ]; }
text_of() {  # the stored text of the snippet with this caption
    sqlite3 "$db" "select t.value from vals c join vals t on t.path = c.path
                   where c.name = 'Caption' and c.value = '$1' and t.name = 'Text'"
}
stored() { sqlite3 "$db" "select value from vals where path='$key' and name='$1'"; }
text_is() { [ "$(text_of "$1")" = "$2" ]; }
value_is() { [ "$(stored "$1")" = "$2" ]; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
settings_hidden() { ! settings_shown; }

ensure_window_manager
start_tray_host

# Monitor unchecked and checked again while the window shows: the next copy is stored at
# once, without the window being closed first.
seed_store --item A a mon=1 chk_typeit=0
start_app
open_settings
settings_tab "$settings" settings
sleep 0.3
copy "T1 while shown"
check "a copy is stored while the settings window shows" x_wait caption_stored "T1 while shown"
click_on 124 178  # chk_value off
click_on 124 178  # and on again
copy "T3 after checking again"
check "a copy after Monitor is checked again is stored within 5 s" \
    wait_for 100 caption_stored "T3 after checking again"
check "the settings window is still shown" settings_shown
stop_app

# Add, the new row chosen, a caption typed and saved, then a text typed on Items Text, OK
# and Yes: the snippet keeps the text.
rm -f "$db" "$db-wal" "$db-shm"
seed_store 0 mon=0 chk_typeit=0
start_app
open_settings
click_on 44 275  # cmd_add
click_on 96 240  # the list's empty part, then End: the new row
xdotool key End
sleep 0.3
click_on 250 89  # txt_caption
xdotool key ctrl+a
xdotool type --delay 20 "Mine"
click_on 220 275  # cmd_save
check "Save stores the caption" x_wait caption_stored Mine
settings_tab "$settings" items-text
sleep 0.3
click_on 200 150  # txt_text
xdotool key ctrl+a
xdotool type --delay 20 "my own text"
sleep 0.3
click_on 156 355  # cmd_ok
check "OK asks about the unsaved changes" x_wait box_open
sleep 0.3
xdotool key alt+y
check "Yes hides the window" x_wait settings_hidden
check "Yes stores the text typed after the caption was saved" x_wait text_is Mine "my own text"
echo "     stored text of Mine: $(text_of Mine)"

# Shift+Tab from the team file box goes back along the Keyboard tab as it reads: the Import
# and Export buttons, the whole-copy box, then Paste It's length, where a typed 7 is kept.
open_settings
xdotool windowactivate --sync "$settings" 2>/dev/null || true
xdotool mousemove --window "$settings" 321 20 click 1  # the Keyboard tab's header
sleep 0.3
click_on 304 314  # txt_team
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab
sleep 0.2
xdotool type --delay 20 "7"
click_on 316 355  # cmd_apply
check "Shift+Tab reaches Paste It's length fourth from the team file" x_wait value_is paste_min 7
echo "     paste_min: $(stored paste_min), exclude: $(stored exclude | cut -c1-40)"
click_on 236 355  # cmd_cancel
stop_app

# Type It on, a window in front and then closed: the chosen snippet goes to the clipboard
# and the user is told, rather than typed into nothing.
seed_store --item Greeting "go on" mon=0 chk_typeit=1
start_app
"$helper" type "$work/typed.txt" >/dev/null 2>&1 &
target_pid=$!
pids+=("$target_pid")
x_wait xdotool search --onlyvisible --name '^Typing Target$'
target=$(xdotool search --onlyvisible --name '^Typing Target$' | head -1)
xdotool windowactivate --sync "$target"
sleep 0.3
xdotool windowclose "$target" 2>/dev/null || kill "$target_pid"
x_wait ended "$target_pid" || kill "$target_pid" 2>/dev/null || true
sleep 0.3
copy "untouched"
x_wait clipboard_is untouched
sleep 0.5
xdotool mousemove --window "$(icon_window)" 10 10 click 1
x_wait menu_open
xdotool key Down Down Down Down Down Down Return  # past the head and the dates
check "a snippet chosen after its window closed brings a message" x_wait box_open
xdotool windowactivate --sync "$(message_box)" 2>/dev/null || true
xdotool key Return
check "after OK the snippet is on the clipboard" x_wait clipboard_is "go on"
check "the program still runs" running "$app"

stop_app

# "Fill in fields" in the item frame: checked with a text whose fields cannot be read, Save
# refuses with a message and stores nothing; once the text reads, Save stores it with the
# option on.
fields_of() {  # the stored "Fill in fields" value of the snippet with this caption
    sqlite3 "$db" "select f.value from vals c join vals f on f.path = c.path
                   where c.name = 'Caption' and c.value = '$1' and f.name = 'Fields'"
}
fields_are() { [ "$(fields_of "$1")" = "$2" ]; }
rm -f "$db" "$db-wal" "$db-shm"
seed_store --item Answer "Hi {{name}}" mon=0 chk_typeit=0
start_app
open_settings
click_on 60 56    # the first row of the list
click_on 300 275  # chk_fields, beside Save
click_on 220 275  # cmd_save
check "Save refuses a template that does not read, with a message" x_wait box_open
xdotool windowactivate --sync "$(message_box)" 2>/dev/null || true
xdotool key Return
x_wait sh -c "! xdotool search --onlyvisible --name '^Varnock Pastrel\$' >/dev/null"
check "nothing of the refused snippet is stored" \
    sh -c "[ -z \"\$(sqlite3 '$db' \"select value from vals where name = 'Fields'\")\" ]"
settings_tab "$settings" items-text
sleep 0.3
click_on 200 150  # txt_text
xdotool key ctrl+a
xdotool type --delay 20 "Hi {{input:Name}}"
click_on 404 51  # cmd_txt
check "Save stores the option once the template reads" x_wait fields_are Answer 1
check "and the text as typed" x_wait text_is Answer "Hi {{input:Name}}"
echo "     Fields of Answer: $(fields_of Answer), text: $(text_of Answer)"
stop_app

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
