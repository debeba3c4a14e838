#!/usr/bin/env bash
# Popup and picker open times of the Linux program with a long team list: 30 own snippets
# and a team file of 100,000 snippets (or the count given). The popup from the left click on
# the docked icon to the menu window on the screen, medians of several clicks: the first
# click once the file has been read, clicks with nothing changed, and clicks each after the
# file was rewritten with one caption changed (and read again: the program waits for the
# file to settle). Then the picker, from the hotkey to its window on the screen. The same
# small X clients as bench/qt_popup.sh and bench/qt_picker.sh press and wait for the map.
#   Usage: bench/qt_team_popup.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
count=${1:-100000}
runs=${RUNS:-7}
. tests/qt/x-session.sh
x_script_start
ensure_program
cc -O2 -o "$work/qt_popup_wait" bench/qt_popup_wait.c -lX11 -lXtst
cc -O2 -o "$work/qt_picker_wait" bench/qt_picker_wait.c -lX11 -lXtst
unset DISPLAY
with_display
start_tray_host
private_config "$work/run"
team="$work/team.json"
# The team file: COUNT snippets of a line each; the first caption flips between two texts.
cat >"$work/make_team.py" <<'EOF'
import json, os, sys
path, count = sys.argv[1], int(sys.argv[2])
first = "Team answer 0"
if os.path.exists(path):
    with open(path, encoding="utf-8") as f:
        if '"Team answer 0"' in f.read(4096):
            first = "Team answer 0."
snippets = [{"caption": first if i == 0 else "Team answer %d" % i,
             "text": "Answer %d of the help desk: please restart the program." % i}
            for i in range(count)]
with open(path + ".new", "w", encoding="utf-8") as f:
    json.dump({"format": "pastrel-snippets", "version": 1, "snippets": snippets}, f)
os.replace(path + ".new", path)
EOF
python3 "$work/make_team.py" "$team" "$count"
seed_store 30 "team_file=$team"
"$pastrel_program" >/dev/null 2>&1 &
app=$!
pids+=($app)
x_wait icon_docked || true
icon=$(icon_window)
sleep 3  # the file is read in the background
printf '%-28s %-10s %s\n' "team list of $count" "median ms" "each click"
first=$("$work/qt_popup_wait" "$icon" 1)
printf '%-28s %-10s %s\n' "first click" "$first" "$first"
read -r -a times <<<"$("$work/qt_popup_wait" "$icon" "$runs" | tr '\n' ' ')"
unchanged=$(median "${times[@]}")
printf '%-28s %-10s %s\n' "nothing changed" "$unchanged" "${times[*]}"
change="python3 '$work/make_team.py' '$team' $count && sleep 2.5"
read -r -a times <<<"$("$work/qt_popup_wait" "$icon" "$runs" "$change" | tr '\n' ' ')"
changed=$(median "${times[@]}")
printf '%-28s %-10s %s\n' "the file changed before" "$changed" "${times[*]}"
read -r -a times <<<"$("$work/qt_picker_wait" "$runs" | tr '\n' ' ')"
picker=$(median "${times[@]}")
printf '%-28s %-10s %s\n' "picker, hotkey to shown" "$picker" "${times[*]}"
bench_row "popup open with a team list of $count snippets (30 own), first / nothing changed / the file changed before each click" \
    Linux "$first / $unchanged / $changed ms"
bench_row "picker open with a team list of $count snippets (30 own), hotkey to picker shown" \
    Linux "$picker ms"
