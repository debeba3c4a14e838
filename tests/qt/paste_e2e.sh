#!/usr/bin/env bash
# Paste It in the real Linux program under X with trayer and openbox: with Type It and
# Paste It on, a real click on the docked icon chooses a long snippet; the text window in
# front receives it exactly, and afterwards the clipboard holds what it held before (a
# plain text, an HTML target) although the program that had copied it (xclip) has ended;
# the monitor, which took up the copy, stores nothing of the paste.
# Usage: paste_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

pastrel=$(readlink -f "$1")
helper=$(dirname "$pastrel")/../../../tests/qt/e2e_helper
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
: "${DISPLAY:?paste_e2e.sh needs an X display}"
export LC_ALL=C.UTF-8

x_script_start
private_config "$work"
trap 'echo "FAIL - the run stopped at line $LINENO: $BASH_COMMAND"; cat "$work/pastrel.log" 2>/dev/null' ERR

# 2000 characters over 40 lines: letters, tabs, quotes and characters the layout lacks.
for i in $(seq 40); do
    printf 'Line %02d\t"Grüße" – ✓ 😀 %s\n' "$i" "$(printf 'x%.0s' $(seq 28))"
done | head -c -1 >"$work/long.txt"
old_text="What the user had copied ✓"
old_html='<b>What</b> the user had <i>copied</i>'

ensure_window_manager
start_tray_host
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
x_wait icon_docked
kill "$app"
wait "$app" 2>/dev/null || true
seed_store --item-file "Long answer" "$work/long.txt" mon=1 chk_wav=0 chk_typeit=1 \
    chk_paste=1 paste_min=100
"$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks" x_wait icon_docked

captions() { sqlite3 "$db" "select count(*) from vals where name='Caption'"; }
holds() { [ "$(cat "$1" 2>/dev/null)" = "$(cat "$2")" ]; }
clipboard_is() {  # clipboard_is TARGET TEXT
    [ "$(timeout 2 xclip -o -selection clipboard -t "$1" 2>/dev/null)" = "$2" ]
}

# paste_over TARGET OLD: OLD copied by xclip as TARGET, then the long snippet pasted into a
# fresh text window.
target=""
paste_over() {
    local out="$work/pasted-${1//\//-}.txt" before copier
    printf '%s' "$2" | xclip -selection clipboard -t "$1" -quiet >/dev/null 2>&1 &
    copier=$!
    pids+=("$copier")
    x_wait clipboard_is "$1" "$2"
    # The monitor takes up a plain text copy as a new snippet; an HTML-only copy it leaves.
    sleep 0.5
    before=$(captions)
    [ -z "$target" ] || { kill "$target" 2>/dev/null || true; wait "$target" 2>/dev/null || true; }
    "$helper" type "$out" >/dev/null 2>&1 &
    target=$!
    pids+=("$target")
    x_wait xdotool search --all --onlyvisible --pid "$target" --name '^Typing Target$'
    xdotool windowactivate --sync "$(xdotool search --all --onlyvisible --pid "$target" --name '^Typing Target$' | head -1)"
    sleep 0.8  # past the double-click time since the last click on the icon
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    x_wait menu_open
    xdotool key Down Down Down Down Down Down Return
    check "the long snippet is pasted exactly over a $1 copy" x_wait holds "$out" "$work/long.txt"
    import -window root "$shots/pasted-${1//\//-}.png"
    check "xclip, which had copied the $1, has ended" x_wait ended "$copier"
    check "the clipboard holds the $1 again" x_wait clipboard_is "$1" "$2"
    sleep 0.5
    check "the monitor stored nothing of the paste" test "$(captions)" = "$before"
}

paste_over UTF8_STRING "$old_text"
check "the plain text copy was taken up by the monitor" \
    test "$(sqlite3 "$db" "select count(*) from vals where name='Caption' and value='$old_text'")" = 1

paste_over text/html "$old_html"

echo "screenshots in $shots"
if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
