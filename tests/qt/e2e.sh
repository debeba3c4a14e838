#!/usr/bin/env bash
# The real Linux program on an X display with trayer as the tray host and openbox as the
# window manager: first run, single instance, the popup and the settings window from the
# docked icon, both ways out, and the icon's return when the tray host restarts.
# Usage: e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/../sound-session.sh"

pastrel=$(readlink -f "$1")
helper=$(dirname "$pastrel")/../../../tests/qt/e2e_helper
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
: "${DISPLAY:?e2e.sh needs an X display}"

x_script_start
private_config "$work"

trap "exit 1" TERM INT
stopped() {  # what the program was doing when the run could not go on
    echo "FAIL - the run stopped at line $1: $2"
    import -window root "$shots/stopped.png" 2>/dev/null || true
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null && command -v gdb >/dev/null; then
        gdb -p "$app" -batch -ex bt 2>/dev/null | grep '^#' | head -25 || true
    fi
    cat "$work/pastrel.log" 2>/dev/null || true
}
trap 'stopped $LINENO "$BASH_COMMAND"' ERR

# The only text editor on the program's PATH: the helper's text window, which keeps the
# process id it was started with.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexec "%s" type "%s"\n' "$helper" "$work/test-it.txt" >"$work/bin/gedit"
chmod +x "$work/bin/gedit"
start_app() {
    PATH="$work/bin:$PATH" "$pastrel" >"$work/pastrel.log" 2>&1 &
    app=$!
}


menu_height() {  # 0 without a popup (xwininfo without a window would wait for a click)
    local w
    w=$(pastrel_windows loose | head -1)
    if [ -n "$w" ]; then xwininfo -id "$w" | awk '/Height:/ {print $2}'; else echo 0; fi
}
click_icon() {  # click_icon BUTTON
    local w
    w=$(icon_window)
    # Two clicks on the icon within the double-click time are a double click, which does
    # nothing: leave more than that since the last one.
    sleep 0.5
    xdotool mousemove --window "$w" 10 10 click "$1"
}
stored() { sqlite3 "$db" "select value from vals where path='$1' and name='$2'"; }
shoot() { import -window root "$shots/$1.png"; }

ensure_window_manager
start_tray_host
# A sound server with a sink that plays into nothing, so the program's sounds really play.
start_sound_server

# First run on an empty config.
start_app
check "the icon docks in the tray" x_wait icon_docked
check "the first-run values are stored" test \
    "$(stored "$key" Number),$(stored "$key" chk_wav),$(stored "$key" wavfile),$(stored "$key" mon),$(stored "$key" ldate),$(stored "$key" sdate)" \
    = '0,0,c:\windows\ding.wav,0,0,0'

# A second start ends at once and leaves the first one running.
status=0
timeout 10 "$pastrel" >/dev/null 2>&1 || status=$?
check "a second start ends at once" test "$status" -eq 0
check "the first instance keeps running" running "$app"

# Left click: the popup with the fixed head.
click_icon 1
check "a left click opens the popup" x_wait menu_open
shoot popup-empty
empty_height=$(menu_height)
xdotool key Escape
check "Escape closes the popup" x_wait menu_closed

# Right click: the settings window.
click_icon 3
check "a right click shows the settings window" \
    x_wait xdotool search --onlyvisible --name '^Pastrel Setting Screen$'
sleep 0.3
shoot settings
check "the settings window stays out of the taskbar" sh -c \
    "xprop -id $(xdotool search --onlyvisible --name '^Pastrel Setting Screen$' | head -1) _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR"

# About from the popup: a centred box that only its OK button (or Enter) closes.
click_icon 1
x_wait menu_open
xdotool key Down Return
check "About opens the About box" x_wait xdotool search --onlyvisible --name '^About$'
about=$(xdotool search --onlyvisible --name '^About$' | head -1)
sleep 0.3
shoot about
centred() {  # the box's middle within a frame's width of the screen's middle
    local x y w h sw sh
    [ -n "$about" ] || return 1
    x=$(xwininfo -id "$about" | awk '/Absolute upper-left X:/ {print $4}')
    y=$(xwininfo -id "$about" | awk '/Absolute upper-left Y:/ {print $4}')
    w=$(xwininfo -id "$about" | awk '/Width:/ {print $2}')
    h=$(xwininfo -id "$about" | awk '/Height:/ {print $2}')
    sw=$(xwininfo -root | awk '/Width:/ {print $2}')
    sh=$(xwininfo -root | awk '/Height:/ {print $2}')
    x=$((x + w / 2 - sw / 2)) y=$((y + h / 2 - sh / 2))
    echo "     About box off the middle by ${x}, ${y} px"
    [ "${x#-}" -le 12 ] && [ "${y#-}" -le 20 ]
}
check "the About box is centred on the screen" centred
xdotool windowactivate --sync "$about" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
sleep 0.3
check "Alt+F4 leaves the About box open" xdotool search --onlyvisible --name '^About$'
xdotool key Return
check "Enter closes the About box" x_wait sh -c "! xdotool search --onlyvisible --name '^About\$'"

# Exit through the popup: About, Settings, Exit.
xdotool key --window "$(xdotool search --onlyvisible --name '^Pastrel Setting Screen$')" Escape
click_icon 1
x_wait menu_open
xdotool key Down Down Down Return
check "Exit ends the program" x_wait ended "$app"
check "Exit takes the icon away" test -z "$(icon_window)"

# Stored captions show in the popup: three items, one of them a separator bar.
make_wav "$work/tone.wav" 3
seed_store --item Signature 'Kind regards' --item - - --item Address '1 Main Street' \
    chk_wav=1 "wavfile=$work/tone.wav"
start_app
check "the icon docks again after a restart" x_wait icon_docked
click_icon 1
x_wait menu_open
sleep 0.2
shoot popup-items
items_height=$(menu_height)
check "the stored captions add entries to the popup ($empty_height px -> $items_height px)" \
    test "${items_height:-0}" -gt "$((${empty_height:-0} + 30))"
xdotool key Escape
x_wait menu_closed

# A chosen snippet goes to the clipboard while Type It is off, marked as the program's own.
click_icon 1
x_wait menu_open
xdotool key Down Down Down Down Down Down Return  # past the head and the dates
check "a chosen snippet is put on the clipboard" \
    x_wait sh -c '[ "$(xclip -o -selection clipboard)" = "Kind regards" ]'
check "the clipboard marks it as the program's own delivery" \
    sh -c 'xclip -o -selection clipboard -t TARGETS | grep -qx application/x-pastrel-delivery'
if [ "$pulse" = 1 ]; then
    check "the chosen sound plays after the delivery" \
        x_wait sh -c '[ -n "$(pactl list short sink-inputs)" ]'
fi

# The tray host goes away and comes back: the icon docks in the new one.
stop_tray_host
check "the program outlives its tray host" running "$app"
start_tray_host
check "the icon comes back when the tray host restarts" x_wait icon_docked
shoot tray-restarted

# With Type It on, the snippet is typed into the window that was in front, as written.
click_icon 1
x_wait menu_open
xdotool key Down Down Down Return
x_wait ended "$app"
seed_store --item Signature 'Hello, World! äöü ÄÇÀé € ß ✓\r\nLine 2\tend' --item - - \
    --item Address '1 Main Street' chk_typeit=1 "wavfile=$work"
start_app
x_wait icon_docked
"$helper" type "$work/typed.txt" >/dev/null 2>&1 &
pids+=($!)
x_wait xdotool search --onlyvisible --name '^Typing Target$'
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Typing Target$' | head -1)"
sleep 0.3
click_icon 1
x_wait menu_open
xdotool key Down Down Down Down Down Down Return
expected=$(printf 'Hello, World! äöü ÄÇÀé € ß ✓\nLine 2\tend')
check "a typed snippet arrives exactly in the window that was in front" \
    x_wait sh -c "[ \"\$(cat '$work/typed.txt' 2>/dev/null)\" = '$expected' ]"
[ -f "$work/typed.txt" ] && echo "     typed: $(cat "$work/typed.txt" | tr '\n\t' '|>')"
shoot typed
# The sound is still on, but its path names a folder: nothing plays, nothing else changes.
sleep 0.5
check "a sound path that names a folder plays nothing and the program goes on" running "$app"
if [ "$pulse" = 1 ]; then
    check "no sound stream is opened for a folder" sh -c '[ -z "$(pactl list short sink-inputs)" ]'
fi

# The same on a German layout: z and y change places, € needs AltGr, ß has its own key,
# and ✓ needs a spare keycode again after the switch.
if setxkbmap de 2>/dev/null; then
    "$helper" type "$work/typed-de.txt" >/dev/null 2>&1 &
    pids+=($!)
    x_wait sh -c "[ \$(xdotool search --onlyvisible --name '^Typing Target\$' | wc -l) -ge 2 ]"
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Typing Target$' | tail -1)"
    sleep 0.3
    click_icon 1
    x_wait menu_open
    xdotool key Down Down Down Down Down Down Return
    check "a typed snippet arrives exactly on a German keyboard layout" \
        x_wait sh -c "[ \"\$(cat '$work/typed-de.txt' 2>/dev/null)\" = '$expected' ]"
    [ -f "$work/typed-de.txt" ] && echo "     typed: $(tr '\n\t' '|>' <"$work/typed-de.txt")"
    setxkbmap us
fi

# With Monitor on, text that another program copies becomes a stored item; a secret that
# a password manager marks does not.
click_icon 1
x_wait menu_open
xdotool key Down Down Down Return
x_wait ended "$app"
seed_store mon=1
start_app
x_wait icon_docked
caption_stored() { [ "$(sqlite3 "$db" "select count(*) from vals where name='Caption' and value='$1'")" -ge 1 ]; }
"$helper" copy "hunter2 secret" secret >/dev/null 2>&1 &
secret_owner=$!
pids+=("$secret_owner")
x_wait sh -c 'xclip -o -selection clipboard -t TARGETS | grep -q x-kde-passwordManagerHint'
"$helper" copy "Copied by another program" >/dev/null 2>&1 &
pids+=($!)
check "text copied by another program becomes a stored item" \
    x_wait caption_stored "Copied by another program"
check "a copy marked secret by a password manager is not stored" \
    sh -c "! [ \"\$(sqlite3 '$db' \"select count(*) from vals where value like 'hunter2%'\")\" -ge 1 ]"
shoot captured

# Test It on the Settings tab: Yes at the question starts the editor and types the
# demonstration into it once it is in front.
click_icon 3
x_wait xdotool search --onlyvisible --name '^Pastrel Setting Screen$'
settings=$(xdotool search --onlyvisible --name '^Pastrel Setting Screen$' | head -1)
xdotool windowactivate --sync "$settings" 2>/dev/null || true
# A click on the Settings tab (Ctrl+Tab types a tab once the focus is in the Items Text box).
xdotool mousemove --window "$settings" 206 20 click 1
sleep 0.3
# cmd_text's middle: the tab control's corner (8, 8) plus the button's place on the tab.
xdotool mousemove --window "$settings" 260 268 click 1
check "Test It asks its question" x_wait xdotool search --onlyvisible --name '^Pastrel \[Testing Type-It\]$'
shoot test-it-question
xdotool key Return
check "Test It types the demonstration into the editor it started" \
    x_wait grep -q 'This is a example message on how it looks' "$work/test-it.txt"
shoot test-it-typed

# Browse opens the Open dialog; the file chosen there is stored by Apply.
make_wav "$work/chosen.wav" 1
xdotool windowactivate --sync "$settings" 2>/dev/null || true
xdotool mousemove --window "$settings" 260 92 click 1  # cmd_wav's middle
check "Browse opens the Open dialog" x_wait xdotool search --onlyvisible --name '^Varnock Pastrel$'
sleep 0.5
shoot open-dialog
xdotool type --delay 5 "$work/chosen.wav"
sleep 0.3
xdotool key Return
x_wait sh -c "! xdotool search --onlyvisible --name '^Varnock Pastrel\$'"
# The other windows of the run may cover the button: bring the settings window up first.
xdotool windowactivate --sync "$settings" 2>/dev/null || true
sleep 0.2
xdotool mousemove --window "$settings" 316 356 click 1  # cmd_apply's middle
check "the file chosen in the dialog is stored by Apply" \
    x_wait sh -c "[ \"\$(sqlite3 '$db' \"select value from vals where path='$key' and name='wavfile'\")\" = '$work/chosen.wav' ]"

# Cancel hides the settings window; shown again it is still kept out of the taskbar.
xdotool windowactivate --sync "$settings" 2>/dev/null || true
sleep 0.2
xdotool mousemove --window "$settings" 236 355 click 1  # cmd_cancel's middle
check "Cancel hides the settings window" \
    x_wait sh -c "! xdotool search --onlyvisible --name '^Pastrel Setting Screen\$'"
click_icon 3
x_wait xdotool search --onlyvisible --name '^Pastrel Setting Screen$'
settings=$(xdotool search --onlyvisible --name '^Pastrel Setting Screen$' | head -1)
check "the settings window stays out of the taskbar when shown again" sh -c \
    "xprop -id $settings _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR"

# Closing the settings window ends the program.
xdotool windowactivate --sync "$settings" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
check "closing the settings window ends the program" x_wait ended "$app"

echo "screenshots in $shots"
if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
