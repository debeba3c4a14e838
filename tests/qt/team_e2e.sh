#!/usr/bin/env bash
# The team list on the real Linux program under X with trayer and openbox: a team file set
# in the store shows its snippets after the user's own, under a separator, on a real click
# on the docked icon, and in the picker, marked, found by their text; an edit of the file
# while the program runs shows on the next popup. A file being rewritten many times a second,
# or removed and put back again and again, gives no message at all and never holds up the
# menu; a removed file gives one balloon (no box), and the menu goes on delivering. A team
# file on a share that stops answering (a FUSE file system, as root) holds up nothing: the
# icon docks, the menu and the picker open, and the team snippets show once it answers.
# Usage: team_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

pastrel=$(readlink -f "$1")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
: "${DISPLAY:?team_e2e.sh needs an X display}"

x_script_start
private_config "$work"
clipboard() { timeout 2 xclip -selection clipboard -o 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
boxes() { xdotool search --onlyvisible --name '^Varnock Pastrel$' 2>/dev/null | wc -l; }
balloons() { pastrel_balloons | wc -l; }
balloon_open() { [ "$(balloons)" -ge 1 ]; }
no_message() { [ "$(boxes)" -eq 0 ] && [ "$(balloons)" -eq 0 ]; }
box_open() { [ "$(boxes)" -ge 1 ]; }
no_box() { [ "$(boxes)" -eq 0 ]; }
team="$work/share/team.json"
mkdir -p "$work/share"
team_json() {  # team_json CAPTION TEXT...: a snippet file on stdout
    local json='' sep=''
    while [ $# -ge 2 ]; do
        json="$json$sep{\"caption\": \"$1\", \"text\": \"$2\"}"
        sep=', '
        shift 2
    done
    printf '{"format": "pastrel-snippets", "version": 1, "snippets": [%s]}\n' "$json"
}
write_team() {  # write_team CAPTION TEXT...: the file, written whole and renamed over the old
    team_json "$@" >"$team.new"
    mv "$team.new" "$team"
}
# choose N: a real click on the icon, then the popup's Nth entry by the keyboard (the
# separators are passed over); the entries are About, Settings, Exit, the two dates, the
# user's own snippet, then the team's.
choose() {
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    x_wait menu_open || return 1
    sleep 0.4
    [ -z "${2:-}" ] || import -window root "$shots/$2.png"
    local keys=() i
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key --delay 60 "${keys[@]}" Return
    x_wait menu_closed
}

ensure_window_manager
start_tray_host

write_team "Team opening hours" "9 to 5, Monday to Friday" "Team returns" "30 days"
seed_store --item "Own signature" "Kind regards" mon=0 chk_typeit=0 "team_file=$team"
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks in the tray" x_wait icon_docked
sleep 0.5

check "the own snippet comes first" choose 6 team-popup
check "  and delivers" x_wait clipboard_is "Kind regards"
check "the team snippets follow it" choose 8
check "  and the second one delivers" x_wait clipboard_is "30 days"
echo -n "other text" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
pids+=($!)
x_wait clipboard_is "other text"

# The picker lists them after the own one, marked, and finds them by their text.
picker_open() { xdotool search --onlyvisible --name '^Pastrel$' >/dev/null 2>&1; }
picker_closed() { ! picker_open; }
xdotool mousemove 400 300
xdotool key --clearmodifiers ctrl+shift+Insert
check "the hotkey opens the picker" x_wait picker_open
sleep 0.4
import -window root "$shots/team-picker.png"
xdotool type --delay 40 "30 days"
sleep 0.4
import -window root "$shots/team-picker-search.png"
xdotool key Return
check "  which delivers the team snippet found by its text" x_wait clipboard_is "30 days"
x_wait picker_closed || true

write_team "Team opening hours" "9 to 5, Monday to Friday" "Team returns" "30 days" \
    "Team holidays" "Closed on the 25th"
sleep 2.5  # the watch's report and the moment the file must stay as it is; no popup looked
check "a snippet added to the file while the program runs shows on the next popup" choose 9 \
    team-popup-edited
check "  and delivers" x_wait clipboard_is "Closed on the 25th"
check "no message so far" no_box


# A writer that rewrites the file in place, half and whole by turns, some 40 times a second,
# and one that removes it and puts it back every 0.6 s: each change only postpones the
# reading, and nothing is told.
team_json "Team opening hours" "9 to 5, Monday to Friday" "Team returns" "30 days" \
    "Team holidays" "Closed on the 25th" >"$work/whole.json"
team_json "Team opening hours" "9 to 5, Monday to Friday" "Team returns" "30 days" \
    "Team holidays" "Closed on the 24th" >"$work/whole2.json"
rewrite_in_place() {
    while [ ! -e "$work/stop-writer" ]; do
        head -c 60 "$work/whole2.json" >"$team"
        sleep 0.012
        cat "$work/whole2.json" >"$team"
        sleep 0.012
    done
}
remove_and_put_back() {
    while [ ! -e "$work/stop-writer" ]; do
        rm -f "$team"
        sleep 0.3
        cp "$work/whole.json" "$team"
        sleep 0.3
    done
}
for writer in rewrite_in_place remove_and_put_back; do
    rm -f "$work/stop-writer"
    $writer &
    writer_pid=$!
    pids+=("$writer_pid")
    sleep 1.5
    check "$writer: a real click opens the menu meanwhile, and the own snippet delivers" \
        choose 6 "team-$writer"
    check "  exactly" x_wait clipboard_is "Kind regards"
    sleep 2
    check "  no message box or balloon while the file is being written" no_message
    touch "$work/stop-writer"
    wait "$writer_pid" || true
    sleep 2.5
    check "  none once it is left whole either" no_message
done
check "the file left whole shows" choose 9
check "  and delivers" x_wait clipboard_is "Closed on the 25th"

rm "$team"
check "a removed team file is told in a balloon" x_wait balloon_open
sleep 0.3
check "  one" test "$(balloons)" -eq 1
check "  and no message box" no_box
import -window root "$shots/team-missing-message.png"
check "the menu opens while the balloon is shown and delivers the own snippet" choose 6
check "  exactly" x_wait clipboard_is "Kind regards"
check "  and the team snippets last read" choose 9
check "  exactly" x_wait clipboard_is "Closed on the 25th"
sleep 3
check "the popups give no second message" test "$(boxes)" -eq 0 -a "$(balloons)" -le 1
check "the program runs on" kill -0 "$app"
kill "$app"
wait "$app" 2>/dev/null || true
app=""

# A share that stops answering before the program starts: every call on the file, a look at
# it or adding a watch, waits there while the flag exists. Only root may mount here.
if [ "$(id -u)" -eq 0 ] && [ -e /dev/fuse ] && command -v fusermount3 >/dev/null; then
    share="$work/share-mount"
    flag="$work/share-stalled"
    mkdir -p "$work/nas" "$share"
    team_json "Team greeting" "Hello from the desk" >"$work/nas/team.json"
    "$(dirname "$0")/../lib/stalling_share.py" "$work/nas" "$share" "$flag" \
        >"$work/share.log" 2>&1 &
    share_pid=$!
    share_up() { [ -e "$share/team.json" ]; }
    x_wait share_up
    # The share answers again before anything ends: a call waiting on it cannot be killed.
    share_cleanup() {
        rm -f "$flag"
        [ -z "$app" ] || { kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true; }
        app=""
        # Lazily: the program's watch may still hold the folder.
        fusermount3 -u -z "$share" 2>/dev/null || true
        wait "$share_pid" 2>/dev/null || true
    }
    trap 'share_cleanup; x_script_cleanup' EXIT
    touch "$flag"
    seed_store --item "Own signature" "Kind regards" mon=0 chk_typeit=0 \
        "team_file=$share/team.json"
    "$pastrel" >"$work/pastrel-share.log" 2>&1 &
    app=$!
    check "share stalled: the icon docks" x_wait icon_docked
    sleep 0.5
    check "  a real click opens the menu, and the own snippet delivers" choose 6 team-share-stalled
    check "  exactly" x_wait clipboard_is "Kind regards"
    xdotool mousemove 400 300
    sleep 0.3
    xdotool key --clearmodifiers ctrl+shift+Insert
    check "  the hotkey opens the picker" x_wait picker_open
    xdotool key Escape
    x_wait picker_closed || true
    rm -f "$flag"
    sleep 1.5  # the reading that waited on the share ends
    check "the share answers again: the team snippet shows" choose 7
    check "  and delivers" x_wait clipboard_is "Hello from the desk"
    touch "$flag"
    sleep 0.5
    check "stalled again: the menu opens with the team snippet last read, which delivers" \
        choose 6
    check "  the own one" x_wait clipboard_is "Kind regards"
    check "  and the team one" choose 7
    check "  exactly" x_wait clipboard_is "Hello from the desk"
    check "  with no message box" no_box
    share_cleanup
else
    echo "skip - the stalling share needs root and FUSE"
fi

echo "screenshots in $shots"
check_summary
