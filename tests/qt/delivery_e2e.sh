#!/usr/bin/env bash
# The order of a delivery to the desktop on the real Linux program, under X with trayer,
# openbox, a desktop window in front (as a file manager maps one) and a PulseAudio null
# sink: with Type It and the sound on, choosing a snippet or the long date shows the
# desktop message; while it is open nothing plays and the clipboard keeps the old text;
# after OK the clipboard holds the entry's text and the sound plays.
# Usage: delivery_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

pastrel=$(readlink -f "$1")
# The helper programs of this build, or of the folder PASTREL_TEST_TOOLS names.
tools=${PASTREL_TEST_TOOLS:-$(dirname "$pastrel")/../../../tests/qt}
: "${DISPLAY:?delivery_e2e.sh needs an X display}"

x_script_start
private_config "$work"
# English day and month names, as the check of the long date expects them.
export LC_ALL=C
failures=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok   - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}
if ! command -v pulseaudio >/dev/null || ! command -v parec >/dev/null; then
    echo "FAIL - pulseaudio and parec are needed to hear the sound"
    exit 1
fi

# The loudest sample the null sink plays during SECONDS.
loudness() {
    timeout "$1" parec -d null.monitor --raw --format=s16le --channels=1 --rate=8000 \
        --latency-msec=20 2>/dev/null | od -An -td2 -v |
        awk '{for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v }} END {print m + 0}'
}
# make_wav FILE SECONDS: a 16-bit mono 8 kHz square wave.
make_wav() {
    local file=$1 secs=$2 rate=8000 period bytes=$((8000 * $2 * 2))
    le32() {
        local v=$1
        printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $(((v >> 8) & 255)))"
        printf "\\x$(printf %02x $(((v >> 16) & 255)))\\x$(printf %02x $(((v >> 24) & 255)))"
    }
    {
        printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16
        printf '\x01\x00\x01\x00'; le32 $rate; le32 $((rate * 2)); printf '\x02\x00\x10\x00'
        printf 'data'; le32 $bytes
        for ((period = 0; period < rate * secs / 8; period++)); do
            printf '\x00\x40\x00\x40\x00\x40\x00\x40\x00\xc0\x00\xc0\x00\xc0\x00\xc0'
        done
    } >"$file"
}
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
pulseaudio -n --daemonize=no --exit-idle-time=-1 --load=module-null-sink \
    --load=module-native-protocol-unix >/dev/null 2>&1 &
pids+=($!)
x_wait pactl info

# The desktop in front, as the window manager names it.
"$tools/desktop_window" >"$work/desktop.txt" &
pids+=($!)
x_wait test -s "$work/desktop.txt"
desktop=$(awk '{print $2}' "$work/desktop.txt")
check "the desktop window is the active window" x_wait desktop_active

# A first start writes the store; then one snippet, Type It and the sound on.
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
x_wait test -s "$db"
x_wait sh -c "sqlite3 '$db' \"select value from vals where name='sdate'\" | grep -q 0"
kill "$app"
wait "$app" 2>/dev/null || true
app=""
make_wav "$work/tone.wav" 1
sqlite3 "$db" "
  insert into keys values('$key\\0');
  insert into vals values('$key\\0','Caption','desk snippet'),('$key\\0','Text','text for the desk');
  update vals set value='0' where path='$key' and name='Number';
  insert or replace into vals values('$key','mon','0');
  insert or replace into vals values('$key','ldate','0');
  insert or replace into vals values('$key','chk_typeit','1');
  insert or replace into vals values('$key','chk_wav','1');
  insert or replace into vals values('$key','wavfile','$work/tone.wav');"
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

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
