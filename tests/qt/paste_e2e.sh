#!/usr/bin/env bash
# Paste It in the real Linux program under X with trayer and openbox: with Type It and
# Paste It on, a real click on the docked icon chooses a long snippet; the text window in
# front receives it exactly, and afterwards the clipboard holds what it held before (a
# plain text, an HTML target) although the program that had copied it (xclip) has ended;
# the monitor, which took up the copy, stores nothing of the paste. A terminal (xterm) gets
# the snippet through Shift+Insert, with one line break for each CR LF. GTK windows (a
# GtkTextView, which asks for GTK's own format before the text, and a GtkEntry) receive the
# snippet and not the old clipboard; a copied image, alone or beside a text, comes back
# byte for byte.
# Usage: paste_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$@"

# 2000 characters over 40 lines: letters, tabs, quotes and characters the layout lacks.
for i in $(seq 40); do
    printf 'Line %02d\t"Grüße" – ✓ 😀 %s\n' "$i" "$(printf 'x%.0s' $(seq 28))"
done | head -c -1 >"$work/long.txt"
# For the terminal: whole lines, which the terminal hands on as they end.
printf 'echo "Grüße ✓"\nSecond line\twith a tab and more than enough characters to paste\n' \
    >"$work/terminal.txt"
old_text="What the user had copied ✓"
# One line, long enough for Paste It (paste_min=100).
printf 'A one-line answer ✓ %s' "$(printf 'y%.0s' $(seq 100))" >"$work/short.txt"
# CR LF, a lone CR, a lone LF: each one line break in the terminal, as Type It gives.
printf 'a1\r\na2\ra3\na4 %s\r\n' "$(printf 'z%.0s' $(seq 100))" >"$work/breaks.txt"
printf 'a1\na2\na3\na4 %s\n' "$(printf 'z%.0s' $(seq 100))" >"$work/breaks-typed.txt"
convert -size 40x30 xc:red -fill blue -draw 'rectangle 5,5 20,20' "$work/picture.png"
old_html='<b>What</b> the user had <i>copied</i>'

ensure_window_manager
start_tray_host
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
x_wait icon_docked
kill "$app"
wait "$app" 2>/dev/null || true
seed_store --item-file "Long answer" "$work/long.txt" \
    --item-file "Terminal answer" "$work/terminal.txt" --item-file "Short answer" "$work/short.txt" \
    --item-file "Line breaks" "$work/breaks.txt" mon=1 chk_wav=0 chk_typeit=1 \
    chk_paste=1 paste_min=100
"$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks" x_wait icon_docked

captions() { sqlite3 "$db" "select count(*) from vals where name='Caption'"; }
holds() { [ "$(cat "$1" 2>/dev/null)" = "$(cat "$2")" ]; }
holds_exactly() { cmp -s "$1" "$2"; }
clipboard_has() {  # clipboard_has TARGET FILE: the clipboard's TARGET holds FILE's bytes
    timeout 2 xclip -o -selection clipboard -t "$1" 2>/dev/null | cmp -s - "$2"
}
clipboard_is() {  # clipboard_is TARGET TEXT
    [ "$(timeout 2 xclip -o -selection clipboard -t "$1" 2>/dev/null)" = "$2" ]
}

# paste_over TARGET OLD: OLD copied by xclip as TARGET, then the long snippet pasted into a
# fresh text window.
target=""
paste_over() {
    local out="$work/pasted-${1//\//-}.txt" before copier watch
    printf '%s' "$2" | xclip -selection clipboard -t "$1" -quiet >/dev/null 2>&1 &
    copier=$!
    pids+=("$copier")
    x_wait clipboard_is "$1" "$2"
    # The monitor takes up a plain text copy as a new snippet; an HTML-only copy it leaves.
    sleep 0.5
    before=$(captions)
    fresh_target "$out"
    rm -f "$work/owners"
    "$helper" owner-changes "$work/owners" &
    watch=$!
    pids+=("$watch")
    x_wait test -s "$work/owners"
    choose_from_popup 6
    check "the long snippet is pasted exactly over a $1 copy" x_wait holds "$out" "$work/long.txt"
    import -window root "$shots/pasted-${1//\//-}.png"
    check "xclip, which had copied the $1, has ended" x_wait ended "$copier"
    check "the clipboard holds the $1 again" x_wait clipboard_is "$1" "$2"
    # Pastrel takes the clipboard once for the snippet and once to give the copy back.
    check "  and Pastrel took it twice: for the snippet and to give it back" \
        test "$(cat "$work/owners")" = 2
    kill "$watch" 2>/dev/null || true
    sleep 0.5
    check "the monitor stored nothing of the paste" test "$(captions)" = "$before"
    # It still runs: a text another program copies next is stored.
    printf 'copied after the paste over %s' "$1" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
    pids+=($!)
    check "  and it stores the text another program copies next" x_wait stored_more "$before"
}
stored_more() { [ "$(captions)" -gt "$1" ]; }

# choose_from_popup DOWNS: a real click on the docked icon, then DOWNS times Down and Return
choose_from_popup() {
    sleep 0.8  # past the double-click time since the last click on the icon
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    x_wait menu_open
    # shellcheck disable=SC2046
    xdotool key $(printf 'Down %.0s' $(seq "$1")) Return
}

paste_over UTF8_STRING "$old_text"
check "the plain text copy was taken up by the monitor" \
    test "$(sqlite3 "$db" "select count(*) from vals where name='Caption' and value='$old_text'")" = 1

paste_over text/html "$old_html"

printf '%s' "$old_text" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
pids+=($!)
x_wait clipboard_is UTF8_STRING "$old_text"
xterm -e sh -c "cat > '$work/terminal.out'" &
pids+=($!)
check "xterm shows" x_wait xdotool search --onlyvisible --class '^XTerm$'
xdotool windowactivate --sync "$(xdotool search --onlyvisible --class '^XTerm$' | head -1)"
choose_from_popup 7
check "the terminal receives the snippet through Shift+Insert" \
    x_wait holds "$work/terminal.out" "$work/terminal.txt"
import -window root "$shots/pasted-terminal.png"
check "the clipboard holds the old text again after the terminal's paste" \
    x_wait clipboard_is UTF8_STRING "$old_text"

# xterm receives each line break of the snippet once.
rm -f "$work/terminal.out"
xterm -e sh -c "cat > '$work/terminal.out'" &
term=$!
pids+=("$term")
x_wait xdotool search --onlyvisible --pid "$term"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --pid "$term" | head -1)"
choose_from_popup 9
check "the terminal receives one line break for each CR LF, lone CR and lone LF" \
    x_wait holds_exactly "$work/terminal.out" "$work/breaks-typed.txt"

xclip_owns_png() {
    timeout 2 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx image/png
}

# in_window NAME COMMAND...: starts a target window, waits for it and brings it to the front.
in_window() {
    local name=$1
    shift
    [ -z "$target" ] || { kill "$target" 2>/dev/null || true; wait "$target" 2>/dev/null || true; }
    "$@" >/dev/null 2>&1 &
    target=$!
    pids+=("$target")
    x_wait xdotool search --all --onlyvisible --pid "$target" --name "$name"
    xdotool windowactivate --sync "$(xdotool search --all --onlyvisible --pid "$target" --name "$name" | head -1)"
}

# GTK windows, with "OLD" copied by xclip: the snippet arrives, and "OLD" is given back.
for kind in textview entry; do
    printf 'OLD' | xclip -selection clipboard -quiet >/dev/null 2>&1 &
    pids+=($!)
    x_wait clipboard_is UTF8_STRING OLD
    NO_AT_BRIDGE=1 in_window '^GTK Target$' "$(dirname "$0")/gtk_target.py" "$kind" \
        "$work/gtk-$kind.txt"
    choose_from_popup 8
    check "a GTK $kind receives the snippet, not the old clipboard" \
        x_wait holds "$work/gtk-$kind.txt" "$work/short.txt"
    check "the clipboard holds OLD again after the GTK $kind's paste" \
        x_wait clipboard_is UTF8_STRING OLD
done

# An image alone (xclip), then an image beside a text (the helper offers both).
printf '%s' "$old_text" >"$work/old.txt"
for copied in "image alone" "image and text"; do
    if [ "$copied" = "image alone" ]; then
        xclip -selection clipboard -t image/png -i "$work/picture.png" -quiet >/dev/null 2>&1 &
    else
        "$helper" offer image/png "$work/picture.png" text/plain "$work/old.txt" >/dev/null 2>&1 &
    fi
    copier=$!
    pids+=("$copier")
    x_wait clipboard_has image/png "$work/picture.png"
    sleep 0.5
    rm -f "$work/over-image.txt"
    in_window '^Typing Target$' "$helper" type "$work/over-image.txt"
    choose_from_popup 8
    check "the snippet is pasted over an $copied" x_wait holds "$work/over-image.txt" "$work/short.txt"
    kill "$copier" 2>/dev/null || true
    check "the $copied comes back: the image byte for byte" \
        x_wait clipboard_has image/png "$work/picture.png"
    if [ "$copied" = "image and text" ]; then
        check "the $copied comes back: the text" x_wait clipboard_is UTF8_STRING "$old_text"
    fi
done

# An image larger than Pastrel keeps: the clipboard is left to its owner, the snippet typed.
head -c 70M /dev/zero >"$work/huge.png"
xclip -selection clipboard -t image/png -i "$work/huge.png" -quiet >/dev/null 2>&1 &
copier=$!
pids+=("$copier")
x_wait xclip_owns_png
sleep 0.5
rm -f "$work/over-huge.txt"
in_window '^Typing Target$' "$helper" type "$work/over-huge.txt"
choose_from_popup 8
check "the snippet is typed over an image too large to keep" \
    x_wait holds "$work/over-huge.txt" "$work/short.txt"
check "the large image's owner still holds the clipboard" kill -0 "$copier"
rm -f "$work/huge.png"

echo "screenshots in $shots"
if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
