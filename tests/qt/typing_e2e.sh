#!/usr/bin/env bash
# The real Linux program types snippets whose characters the keyboard layout lacks, in part
# or all, into a text window that writes down what arrives: Russian on a US layout, Latin on
# a Russian one (alone and with US as its second group), more missing characters than there
# are spare keycodes, and, with no spare keycode left, the clipboard and the message instead.
# Usage: typing_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$@"

russian="Съешь же ещё этих мягких французских булок, да выпей чаю"
latin="The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs."
# 70 characters that a US layout lacks, more than the spare keycodes hold at once.
many="Ελληνικά γράμματα: αβγδεζηθικλμνξοπρστυφχψω ΑΒΓΔΩ 日本語の文字と漢字 한국어 글자 😀😁😂🤣😃😄😅😆😉😊 ✓✗★☆♠♣♥♦"
check_mark="Check ✓"
snippets=("$russian" "$latin" "$many" "$check_mark")

ensure_window_manager
start_tray_host
setxkbmap us

# A store from a first run, then the snippets as items 0, 1, ... with Type It on.
"$pastrel" >"$work/pastrel.log" 2>&1 &
app=$!
x_wait icon_docked
kill "$app"
wait "$app" 2>/dev/null || true
items=()
for i in "${!snippets[@]}"; do
    printf '%s' "${snippets[$i]}" >"$work/snippet-$i.txt"
    items+=(--item-file "Snippet $i" "$work/snippet-$i.txt")
done
seed_store "${items[@]}" mon=0 chk_wav=0 chk_typeit=1
"$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks" x_wait icon_docked

holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
# type_on LAYOUT INDEX WHAT: snippet INDEX typed on LAYOUT arrives exactly
type_on() {
    local out="$work/typed-$1-$2.txt"
    setxkbmap "$1"
    choose "$2" "$out"
    check "$3 arrives exactly on the $1 layout" x_wait holds "$out" "${snippets[$2]}"
    echo "     typed: $(cat "$out" 2>/dev/null)"
    import -window root "$shots/typed-$1-$2.png"
}

type_on us 0 "a Russian pangram"
type_on ru 1 "a Latin pangram"
type_on ru,us 1 "a Latin pangram"
check "the keyboard is back in its first group after typing in the second" \
    test "$("$helper" keyboard-group)" = 0
type_on us 2 "a text of 70 characters the layout lacks"

# No spare keycode left: the text cannot be typed, so it goes to the clipboard instead and
# the user is told, once. A new layout first: it takes back what the program had bound.
setxkbmap us
"$helper" fill-spares
choose 3 "$work/typed-nospare.txt"
check "a text that cannot be typed brings the message" \
    x_wait xdotool search --onlyvisible --name '^Varnock Pastrel$'
import -window root "$shots/not-typed.png"
check "the text that could not be typed is on the clipboard" \
    sh -c "[ \"\$(xclip -o -selection clipboard)\" = '$check_mark' ]"
check "nothing of it is typed" sh -c "[ -z \"\$(cat '$work/typed-nospare.txt' 2>/dev/null)\" ]"
xdotool key Return
check "the message comes once" \
    x_wait sh -c "! xdotool search --onlyvisible --name '^Varnock Pastrel\$'"
sleep 0.5
check "no second message follows" sh -c "! xdotool search --onlyvisible --name '^Varnock Pastrel\$'"
setxkbmap us

echo "screenshots in $shots"
if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
