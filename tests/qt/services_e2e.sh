#!/usr/bin/env bash
# The Linux program's services on an X display with trayer and openbox: a clipboard owner
# that never answers, an error that reaches the event loop, the maximised Test It editor,
# quick clicks on Play, a copy made right after monitoring is switched on, and a copy that
# meets a full list, whose text is never asked for.
# Usage: services_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/../sound-session.sh"

pastrel=$(readlink -f "$1")
tools=$(dirname "$pastrel")/../../../tests/qt
: "${DISPLAY:?services_e2e.sh needs an X display}"

x_script_start
private_config "$work"
set_value() { seed_store "$1=$2"; }
caption_stored() { [ "$(sqlite3 "$db" "select count(*) from vals where name='Caption' and value='$1'")" -ge 1 ]; }
settings_window() { xdotool search --onlyvisible --name '^Pastrel Setting Screen$' | head -1; }
# The settings window on its Settings tab; $settings is its window.
open_settings_tab() {
    sleep 0.5
    xdotool mousemove --window "$(icon_window)" 10 10 click 3
    x_wait settings_window
    settings=$(settings_window)
    settings_tab "$settings" settings
    sleep 0.3
}
# Points inside each control whether the tab's controls count from the window's client area
# or from the tab control's corner (8 px apart).
click_on() {  # click_on X Y
    xdotool windowactivate --sync "$settings" 2>/dev/null || true
    xdotool mousemove --window "$settings" "$1" "$2" click 1
}

ensure_window_manager
start_tray_host
# A sound server with a sink that plays into nothing, so the program's sounds really play.
start_sound_server
mkdir -p "$work/bin"
printf '#!/bin/sh\nexec "%s" type "%s"\n' "$tools/e2e_helper" "$work/test-it.txt" >"$work/bin/gedit"
chmod +x "$work/bin/gedit"
start_app  # the first run writes the defaults
stop_app

# A clipboard owner that never answers holds up nothing: the popup opens at once after a
# real click on the icon, and the next real copy is captured as usual.
set_value mon 1
start_app
"$tools/hung_owner" >/dev/null &
hung=$!
pids+=("$hung")
sleep 0.3
popup_ms() {  # from the button's release to the popup on the screen
    local n0 n t0 t1
    n0=$(xdotool search --onlyvisible --classname '^pastrel$' | wc -l)
    xdotool mousemove --window "$(icon_window)" 10 10 mousedown 1
    t0=$(date +%s%N)
    xdotool mouseup 1
    for _ in $(seq 1000); do
        n=$(xdotool search --onlyvisible --classname '^pastrel$' 2>/dev/null | wc -l)
        [ "$n" -gt "$n0" ] && break
    done
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
}
times=()
for _ in 1 2 3; do
    times+=("$(popup_ms)")
    xdotool key Escape
    x_wait menu_closed
    sleep 0.6
done
middle=$(median "${times[@]}")
echo "     popup with the owner hanging: ${times[*]} ms (the poll itself takes some 15 ms)"
check "the popup opens within 100 ms while a clipboard owner hangs" test "$middle" -lt 100
echo -n "copied after the hang" | xclip -selection clipboard -quiet 2>/dev/null &
pids+=($!)
check "a copy after the hanging owner is captured" x_wait caption_stored "copied after the hang"
stop_app

# A copy made 0.3 to 1 s after Monitor is checked and OK, Yes: stored, every run.
for delay in 0.3 0.5 0.7 0.9 1.0; do
    set_value mon 0
    echo -n "there before $delay" | xclip -selection clipboard -quiet 2>/dev/null &
    pids+=($!)
    start_app
    open_settings_tab
    click_on 124 178  # chk_value
    click_on 156 355  # cmd_ok
    x_wait xdotool search --onlyvisible --name '^Varnock Pastrel$'
    sleep 0.3
    xdotool key alt+y
    sleep "$delay"
    echo -n "copied $delay s after OK" | xclip -selection clipboard -quiet 2>/dev/null &
    pids+=($!)
    check "a copy $delay s after monitoring starts is stored" \
        x_wait caption_stored "copied $delay s after OK"
    check "the text there when monitoring started is not ($delay s)" \
        sh -c "! sqlite3 '$db' \"select value from vals where name='Caption'\" | grep -qx 'there before $delay'"
    stop_app
done

# Test It starts the editor maximised.
set_value mon 0
start_app
open_settings_tab
click_on 260 268  # cmd_text
x_wait xdotool search --onlyvisible --name '^Pastrel \[Testing Type-It\]$'
xdotool key Return
x_wait xdotool search --onlyvisible --name '^Typing Target$'
editor=$(xdotool search --onlyvisible --name '^Typing Target$' | head -1)
maximised() {
    local state
    state=$(xprop -id "$editor" _NET_WM_STATE)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}
check "Test It's editor is maximised" x_wait maximised
x_wait grep -q 'Varnock' "$work/test-it.txt" || true
xdotool windowkill "$editor" 2>/dev/null || true
stop_app

# Twenty quick clicks on Play, then one more: it plays.
if [ "$pulse" = 1 ]; then
    make_wav "$work/tone.wav" 1
    set_value chk_wav 1
    set_value wavfile "$work/tone.wav"
    start_app
    open_settings_tab
    xdotool mousemove --window "$settings" 68 119  # cmd_play
    (sleep 0.3; xdotool click 1) &
    check "Play plays the sound" test "$(loudness 2.5)" -gt 1000
    sleep 0.5
    xdotool click --repeat 20 --delay 40 1
    sleep 2
    (sleep 0.3; xdotool click 1) &
    check "Play still plays after twenty quick clicks" test "$(loudness 2.5)" -gt 1000
    stop_app
fi

# With the list full (30 snippets) a copy's owner is asked what it holds, never for the
# text, and the copy is not stored; with room in the list, the owner of the next copy is
# asked for the text, and the copy is stored.
asked_texts() { grep -cxe UTF8_STRING -e STRING "$1" || true; }
text_stored() { sqlite3 "$db" "select value from vals where name='Text'" | grep -qx "$1"; }
text_not_stored() { ! text_stored "$1"; }
for room in full free; do
    seed_store $([ $room = full ] && echo 30 || echo 29) mon=1
    start_app
    "$tools/asked_owner" "copied, the list $room" >"$work/asked-$room" &
    pids+=($!)
    x_wait grep -qx TARGETS "$work/asked-$room" || true
    [ $room = full ] && sleep 1 || x_wait text_stored "copied, the list $room" || true
    echo "     the owner of a copy with the list $room was asked for: $(tr '\n' ' ' <"$work/asked-$room")"
    check "the owner of a copy, the list $room, is asked what it holds" grep -qx TARGETS "$work/asked-$room"
    if [ $room = full ]; then
        check "the owner of a copy that meets a full list is never asked for its text" \
            test "$(asked_texts "$work/asked-$room")" = 0
        check "a copy that meets a full list is not stored" text_not_stored "copied, the list full"
    else
        check "the owner of a copy with room in the list is asked for its text once" \
            test "$(asked_texts "$work/asked-$room")" = 1
        check "a copy with room in the list is stored" text_stored "copied, the list free"
    fi
    stop_app
done

# An error that reaches the event loop ends the program with the run time's message.
PASTREL_TEST_TRAY_ERROR=13 "$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
x_wait icon_docked
sleep 0.5
xdotool mousemove --window "$(icon_window)" 10 10 click 1
check "an error raised in a handler shows the run-time error's box" \
    x_wait xdotool search --onlyvisible --name '^Varnock Pastrel 2.0$'
import -window root "$work/error.png" 2>/dev/null || true
check "the program waits for OK" kill -0 "$app"
xdotool key Return
check "the program ends after OK" x_wait ended "$app"
app=""

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
