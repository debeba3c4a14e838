#!/usr/bin/env bash
# The real Linux program on stores it cannot write or lock, with real clicks on the docked
# icon: a store in a read-only folder shows and delivers its snippets and says that changes
# are not kept; with sqlite3 holding the store's write lock, the popup opens at once with
# the committed list, and a copy made meanwhile is stored once the lock is gone; the menu
# kept between clicks follows rows another program blanks and brings back.
# Usage: store_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"
e2e_script_start "$1"

clipboard() { timeout 2 xclip -selection clipboard -o 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
box_open() { xdotool search --onlyvisible --name '^Varnock Pastrel$' >/dev/null 2>&1; }
no_box() { ! box_open; }
# choose N: a real click on the icon, then the popup's Nth entry by the keyboard; the
# entries are About, Settings, Exit, the two dates, then the snippets. With "now" the
# click comes at once, the caller having waited.
choose() {
    [ "${2:-}" = now ] || sleep 0.6  # a click right after a popup closed is not taken for a new one
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    x_wait menu_open || return 1
    sleep 0.3
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key --delay 60 "${keys[@]}" Return
    x_wait menu_closed
}
start_program() {
    "$pastrel" >"$work/pastrel.log" 2>&1 &
    app=$!
    x_wait icon_docked
}
stop_program() {
    kill "$app"; wait "$app" 2>/dev/null || true; app=""
    x_wait icon_gone || true
}

ensure_window_manager
start_tray_host

# A folder nobody can write: as root a read-only mount (root writes through permissions),
# otherwise the folder's write permission taken away.
seed_store --item "First" "first text" --item "Second" "second text" mon=0 chk_typeit=0
folder=$(dirname "$db")
mounted=""
if [ "$(id -u)" = 0 ]; then
    cp -a "$folder" "$work/store-copy"
    mount -t tmpfs -o size=4m pastrel-ro "$folder" && mounted=$folder
    cp -a "$work/store-copy/." "$folder/"
    mount -o remount,ro "$folder"
else
    chmod a-w "$folder"
fi
trap '[ -z "$mounted" ] || umount "$mounted"; chmod u+w "$folder" 2>/dev/null || true; x_script_cleanup' EXIT
check "the store's folder cannot be written" sh -c "! touch '$folder/probe' 2>/dev/null"
start_program
check "the message about the store comes up" x_wait box_open
import -window root "$work/read-only.png" 2>/dev/null || true
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Varnock Pastrel$' | head -1)" \
    2>/dev/null || true
xdotool key Return
x_wait no_box
check "a click on the icon delivers the first stored snippet" choose 6
check "  with its text" x_wait clipboard_is "first text"
check "  and the second one" choose 7
check "  with its text" x_wait clipboard_is "second text"
stop_program
[ -z "$mounted" ] || umount "$mounted"
mounted=""
chmod u+w "$folder" 2>/dev/null || true

# Another program holds the store's write lock after committing a change.
rm -f "$db" "$db-wal" "$db-shm"
seed_store --item "First" "first text" --item "Second" "second text" mon=1 chk_typeit=0
start_program
sleep 0.5
sqlite3 "$db" "UPDATE vals SET value = 'changed text' WHERE path = '$key\\1' AND name = 'Text';"
mkfifo "$work/lock"
sqlite3 "$db" <"$work/lock" >/dev/null 2>&1 &
pids+=($!)
exec 7>"$work/lock"
echo "BEGIN EXCLUSIVE;" >&7
sleep 0.3
start=$(date +%s%N)
xdotool mousemove --window "$(icon_window)" 10 10 click 1
x_wait menu_open
ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "     popup shown ${ms} ms after the click, the store locked"
# SQLite's lock wait is 2 s: a popup that waited for the lock took at least that long.
check "the popup does not wait for the lock" [ "$ms" -lt 1000 ]
xdotool key Escape
x_wait menu_closed
check "the popup delivers the changed text" choose 7
check "  exactly" x_wait clipboard_is "changed text"
echo -n "copied while locked" | xclip -selection clipboard -quiet >/dev/null 2>&1 7>&- &
pids+=($!)
# Longer than SQLite's lock wait of 2 s, so that a capture that waited gave up.
sleep 3
stored_copy() {
    sqlite3 "$db" "SELECT count(*) FROM vals WHERE name = 'Caption' AND value = 'copied while locked';" \
        2>/dev/null | grep -qx 1
}
check "the copy is not in the locked store" sh -c "! sqlite3 '$db' \"SELECT 1 FROM vals WHERE value = 'copied while locked'\" | grep -q 1"
exec 7>&-
check "the copy is stored once the lock is gone" x_wait stored_copy
# Another copy first, so that what the popup delivers is not what the clipboard held.
echo -n "later copy" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
pids+=($!)
x_wait clipboard_is "later copy"
check "  and shows in the popup" choose 8
check "  which delivers it" x_wait clipboard_is "copied while locked"

# Another program blanks rows and brings them back, some time before a click (the program
# has built the menu anew when the click comes) or right before it (the click finds the
# store changed): the menu shows the rows the store holds, and each delivers its own text.
stop_program
rm -f "$db" "$db-wal" "$db-shm"
seed_store --item "One" "one text" --item "Two" "two text" --item "Three" "three text" \
    mon=0 chk_typeit=0
start_program
set_caption() {  # set_caption INDEX CAPTION
    sqlite3 "$db" "UPDATE vals SET value = '$2' WHERE path = '$key\\$1' AND name = 'Caption';"
}
changed_before() { set_caption "$@"; sleep 0.3; }
changed_at_click() { sleep 0.6; set_caption "$@"; }
check "the second row delivers its text" choose 7
check "  exactly" x_wait clipboard_is "two text"
steps=(
    "changed_before 1 ''|7|three text|the second row blanked"
    "changed_at_click 1 Two|7 now|two text|the second row back, right before the click"
    "changed_at_click 0 ''|7 now|three text|the first row blanked, right before the click"
    "changed_before 0 One|6|one text|the first row back"
)
for step in "${steps[@]}"; do
    IFS='|' read -r change entry text name <<<"$step"
    eval "$change"
    # shellcheck disable=SC2086  # the entry and its "now"
    check "$name: entry ${entry% now} delivers" choose $entry
    check "  $text" x_wait clipboard_is "$text"
done
check_summary
