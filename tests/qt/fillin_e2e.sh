#!/usr/bin/env bash
# The fill-in window in the real Linux program: an abbreviation typed (through XTest) into a
# text window whose snippet asks for a name opens the window; the name typed there and Enter
# put exactly the filled text into the text window, with the caret at the {{cursor}} field,
# so the next key typed lands there. Escape leaves the abbreviation as it was typed and the
# text window in front; the name given last is offered, selected, the next time; a snippet
# with braces whose "Fill in fields" option is off arrives as stored; the program ends
# cleanly with the window open.
# Usage: fillin_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$@"

ensure_window_manager
start_tray_host
setxkbmap us

seed_store --item Ticket 'Hello {{input:Name}}, your ticket is closed.{{cursor}} Bye' \
    --abbrev ';tk' --fields \
    --item Old 'Keep {{input:Name}} as is' --abbrev ';old' \
    mon=0 chk_wav=0 chk_expand=1
start_app

# new_target NAME: a fresh text window in front that writes what it holds to $work/NAME.txt,
# clicked into as a user does. X may give the new window the number of the one just closed,
# so the click, not the change of window, is what tells the program that what was typed
# before is not before the caret there.
new_target() {
    fresh_target "$work/$1.txt"
    sleep 0.3
    xdotool mousemove --window "$(xdotool getactivewindow)" 100 100 click 1
    sleep 0.3
}
holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
# stays FILE TEXT: FILE holds TEXT and still does a moment later.
stays() { x_wait holds "$1" "$2" && sleep 0.7 && holds "$1" "$2"; }
fill_window() { xdotool search --onlyvisible --name '^Ticket$' 2>/dev/null | head -1; }
fill_shown() { [ -n "$(fill_window)" ]; }
fill_focused() { [ -n "$(fill_window)" ] && [ "$(xdotool getwindowfocus)" = "$(fill_window)" ]; }
fill_gone() { ! fill_shown; }

new_target enter
xdotool type --delay 20 ';tk '
check "the abbreviation opens the fill-in window, titled with the snippet's caption" \
    x_wait fill_focused
check "  and while it is open the abbreviation stays as typed" holds "$work/enter.txt" ';tk '
import -window root "$shots/fillin.png" 2>/dev/null || true
xdotool type --delay 20 'Anna'
xdotool key Return
check "the name and Enter give exactly the filled text in the text window" \
    x_wait holds "$work/enter.txt" 'Hello Anna, your ticket is closed. Bye '
check "  and the window closes" x_wait fill_gone
xdotool type --delay 20 'X'
check "  and the next key typed lands at the cursor field's place" \
    x_wait holds "$work/enter.txt" 'Hello Anna, your ticket is closed.X Bye '
echo "     holds: $(cat "$work/enter.txt")"

new_target escape
xdotool type --delay 20 ';tk '
x_wait fill_focused
xdotool type --delay 20 'Bob'
xdotool key Escape
check "Escape closes the window and delivers nothing" x_wait fill_gone
check "  and the abbreviation stays exactly as typed" stays "$work/escape.txt" ';tk '
xdotool type --delay 20 'z'
check "  and the text window is in front again" x_wait holds "$work/escape.txt" ';tk z'

new_target again
xdotool type --delay 20 ';tk '
x_wait fill_focused
import -window root "$shots/fillin-again.png" 2>/dev/null || true
xdotool key Return
check "the name given with Enter last time is offered again (Escape's is not kept)" \
    x_wait holds "$work/again.txt" 'Hello Anna, your ticket is closed. Bye '

new_target replaced
xdotool type --delay 20 ';tk '
x_wait fill_focused
xdotool type --delay 20 'Carla'
xdotool key Return
check "  selected, so that the name typed replaces it" \
    x_wait holds "$work/replaced.txt" 'Hello Carla, your ticket is closed. Bye '

new_target old
xdotool type --delay 20 ';old '
check "a snippet with braces and the option off arrives as stored, with no window" \
    stays "$work/old.txt" 'Keep {{input:Name}} as is '
check "  and no fill-in window opened" \
    sh -c "[ -z \"\$(xdotool search --onlyvisible --name '^Old\$' 2>/dev/null)\" ]"

# Ended while the window is open, the program closes it and ends cleanly.
new_target ending
xdotool type --delay 20 ';tk '
x_wait fill_focused
kill -TERM "$app"
ended_with=0
wait "$app" || ended_with=$?
app=""
check "ended while the fill-in window is open, the program exits cleanly (status $ended_with)" \
    test "$ended_with" -eq 0

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
