#!/usr/bin/env bash
# The team list on the real Linux program under X with trayer and openbox: a team file set
# in the store shows its snippets after the user's own, under a separator, on a real click
# on the docked icon, and in the picker, marked, found by their text; an edit of the file
# while the program runs shows on the next popup;
# a removed file gives one message, and the menu goes on delivering without another.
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
box_open() { [ "$(boxes)" -ge 1 ]; }
no_box() { [ "$(boxes)" -eq 0 ]; }
team="$work/share/team.json"
mkdir -p "$work/share"
write_team() {  # write_team CAPTION TEXT...: the file, written whole and renamed over the old
    local json='' sep=''
    while [ $# -ge 2 ]; do
        json="$json$sep{\"caption\": \"$1\", \"text\": \"$2\"}"
        sep=', '
        shift 2
    done
    printf '{"format": "pastrel-snippets", "version": 1, "snippets": [%s]}\n' "$json" \
        >"$team.new"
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
sleep 1  # the watch's report; no popup has looked at the file since the edit
check "a snippet added to the file while the program runs shows on the next popup" choose 9 \
    team-popup-edited
check "  and delivers" x_wait clipboard_is "Closed on the 25th"
check "no message so far" no_box

rm "$team"
check "a removed team file is told" x_wait box_open
sleep 0.3
check "  in one message" test "$(boxes)" -eq 1
import -window root "$shots/team-missing-message.png"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Varnock Pastrel$' | head -1)" \
    key Return 2>/dev/null || true
check "  which closes" x_wait no_box
check "the menu still delivers the own snippet" choose 6
check "  exactly" x_wait clipboard_is "Kind regards"
check "  and the team snippets last read" choose 9
check "  exactly" x_wait clipboard_is "Closed on the 25th"
sleep 1
check "the second popup gives no second message" no_box
check "the program runs on" kill -0 "$app"

echo "screenshots in $shots"
check_summary
