#!/usr/bin/env bash
# The order of a delivery to the desktop on the real Linux program, under X with trayer,
# openbox, a desktop window in front (as a file manager maps one) and a PulseAudio null
# sink: with Type It and the sound on, choosing a snippet or the long date shows the
# desktop message; while it is open nothing plays and the clipboard keeps the old text;
# after OK the clipboard holds the entry's text and the sound plays.
# Usage: delivery_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"
. "$(dirname "$0")/../sound-session.sh"

pastrel=$(readlink -f "$1")
# The helper programs of this build, or of the folder PASTREL_TEST_TOOLS names.
tools=${PASTREL_TEST_TOOLS:-$(dirname "$pastrel")/../../../tests/qt}
: "${DISPLAY:?delivery_e2e.sh needs an X display}"

x_script_start
private_config "$work"
# English day and month names, as the check of the long date expects them.
export LC_ALL=C
if ! command -v pulseaudio >/dev/null || ! command -v parec >/dev/null; then
    echo "FAIL - pulseaudio and parec are needed to hear the sound"
    exit 1
fi
clipboard() { timeout 2 xclip -selection clipboard -o 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
# Another program's text on the clipboard, kept by xclip until someone takes the clipboard.
copy_elsewhere() {
    echo -n "$1" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
    pids+=($!)
    x_wait clipboard_is "$1"
}
message_box() { xdotool search --onlyvisible --name '^Varnock Pastrel$' 2>/dev/null | head -1; }
box_open() { [ -n "$(message_box)" ]; }
box_closed() { [ -z "$(message_box)" ]; }
menu_rect() {  # X Y W H of the open popup
    xwininfo -id "$(pastrel_windows loose | head -1)" |
        awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
             /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
active_window() { printf '%d' "$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')"; }
desktop_active() { [ "$(active_window)" = "$(printf '%d' "$desktop")" ]; }

ensure_window_manager
start_tray_host
start_sound_server

# The desktop in front, as the window manager names it.
"$tools/desktop_window" >"$work/desktop.txt" &
pids+=($!)
x_wait test -s "$work/desktop.txt"
desktop=$(awk '{print $2}' "$work/desktop.txt")
check "the desktop window is the active window" x_wait desktop_active

# One snippet, Type It and the sound on.
make_wav "$work/tone.wav" 1
seed_store --item "desk snippet" "text for the desk" mon=0 ldate=0 chk_typeit=1 chk_wav=1 \
    "wavfile=$work/tone.wav"
"$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks in the tray" x_wait icon_docked
sleep 0.5
# A click on the desktop, as a user makes one before going to the tray.
xdotool mousemove 400 500 click 1
x_wait desktop_active || true

# deliver_to_desktop NAME ROW EXPECTED...: chooses the entry whose row centre lies ROW
# pixels below the popup's top (from its bottom when negative) with a real click; one of
# the EXPECTED texts must reach the clipboard after OK.
deliver_to_desktop() {
    local name=$1 row=$2 x y w h at loud_open loud_after quiet_pid sound_pid
    shift 2
    copy_elsewhere "old text before $name"
    sleep 0.6
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    if ! x_wait menu_open; then
        check "$name: the popup opens" false
        return
    fi
    sleep 0.5
    read -r x y w h <<<"$(menu_rect)"
    if [ "$row" -lt 0 ]; then at=$((y + h + row)); else at=$((y + row)); fi
    # Listened to from before the click, so that a sound the choice starts at once is heard.
    loudness 2.5 >"$work/loud-open" &
    quiet_pid=$!
    sleep 0.3
    xdotool mousemove $((x + 40)) "$at" click 1
    check "$name: the desktop message shows" x_wait box_open
    wait "$quiet_pid" || true
    loud_open=$(cat "$work/loud-open")
    echo "     loudest sample while the message is open: $loud_open"
    check "$name: no sound plays while the message is open" test "$loud_open" -lt 1000
    check "$name: the message is still open" box_open
    check "$name: the clipboard keeps the old text while the message is open" \
        clipboard_is "old text before $name"
    loudness 2.5 >"$work/loud-after" &
    sound_pid=$!
    sleep 0.3
    xdotool windowactivate --sync "$(message_box)" 2>/dev/null || true
    xdotool key Return
    check "$name: OK closes the message" x_wait box_closed
    wait "$sound_pid" || true
    loud_after=$(cat "$work/loud-after")
    echo "     loudest sample after OK: $loud_after"
    check "$name: the sound plays after OK" test "$loud_after" -gt 1000
    local got expected found=0
    got=$(clipboard)
    for expected in "$@"; do [ "$got" = "$expected" ] && found=1; done
    echo "     clipboard after OK: $got"
    check "$name: after OK the clipboard holds the entry's text" test "$found" = 1
    check "$name: the program still runs" kill -0 "$app"
}

deliver_to_desktop "snippet" -11 "text for the desk"
# The long date is the fourth row: About, Settings, Exit, a separator, Long Date.
day_before=$(LC_ALL=C date '+%A, %B %-d %Y')
sleep 0.6
deliver_to_desktop "long date" 78 "$day_before" "$(LC_ALL=C date '+%A, %B %-d %Y')"

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
