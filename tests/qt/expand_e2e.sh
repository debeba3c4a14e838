#!/usr/bin/env bash
# Abbreviations in the real Linux program: another program (xdotool, through XTest) types
# ";sig " into a text window and the program puts the snippet in its place, on a US layout
# and on a German one, where a second abbreviation is typed with a dead key and AltGr. The
# program's own settings window and a program on the exclusion list are left alone, while
# the abbreviation typed next elsewhere still expands. With expansion off the program is not
# even woken by the keys typed elsewhere; with it on, it is.
# Usage: expand_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$@"

signature=$(printf 'Best regards,\nAnna Berg')
greeting="Grüße aus Köln"

ensure_window_manager
start_tray_host
setxkbmap us

# start_with OPTIONS...: the program on a store with the two snippets and OPTIONS.
start_with() {
    if [ -n "$app" ]; then
        kill "$app"
        wait "$app" 2>/dev/null || true
    fi
    seed_store --item Signature 'Best regards,\nAnna Berg' --abbrev ';sig' \
        --item Greeting "$greeting" --abbrev 'gé€' mon=0 chk_wav=0 "$@"
    "$pastrel" >>"$work/pastrel.log" 2>&1 &
    app=$!
    x_wait icon_docked
}

# target NAME: a fresh text window in front that writes what it holds to $work/NAME.txt;
# $target is its pid, $target_window its window. RESOURCE_NAME gives it another WM_CLASS.
target=""
target_window=""
new_target() {
    [ -z "$target" ] || { kill "$target" 2>/dev/null || true; wait "$target" 2>/dev/null || true; }
    "$helper" type "$work/$1.txt" >/dev/null 2>&1 &
    target=$!
    pids+=("$target")
    x_wait xdotool search --all --onlyvisible --pid "$target" --name '^Typing Target$'
    target_window=$(xdotool search --all --onlyvisible --pid "$target" --name '^Typing Target$' | head -1)
    xdotool windowactivate --sync "$target_window"
    sleep 0.3
}
holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
# stays FILE TEXT: FILE holds TEXT and still does a moment later.
stays() { x_wait holds "$1" "$2" && sleep 0.7 && holds "$1" "$2"; }
# still_expands NAME: ";sig " typed into a fresh window NAME becomes the snippet. Run after
# each check that nothing expanded, it shows that the program still hears the keys, so that
# the nothing came from the program's choice, not from a watcher that stopped.
still_expands() {
    new_target "$1"
    xdotool type --delay 20 ';sig '
    check "  and \";sig \" typed next into another window still becomes the snippet" \
        x_wait holds "$work/$1.txt" "$signature "
}

start_with chk_expand=1

# expands LAYOUT: ";sig " typed on LAYOUT becomes the snippet and the space.
expands() {
    setxkbmap "$1"
    new_target "sig-$1"
    xdotool type --delay 20 ';sig '
    check "\";sig \" becomes the snippet and the space on the $1 layout" \
        x_wait holds "$work/sig-$1.txt" "$signature "
    echo "     holds: $(tr '\n' '|' <"$work/sig-$1.txt" 2>/dev/null)"
}
expands us
expands de

# On the German layout: é from the dead acute and e, € with AltGr.
new_target dead-de
xdotool key --delay 20 g dead_acute e ISO_Level3_Shift+e space
check "\"gé€ \" typed with a dead key and AltGr becomes its snippet on the de layout" \
    x_wait holds "$work/dead-de.txt" "$greeting "
echo "     holds: $(cat "$work/dead-de.txt" 2>/dev/null)"

# With US and German as two groups, keys pressed in the second one: Shift and the comma key
# give ";" there (and "<" in the first), so the abbreviation is only seen with the group.
press_keycodes() {  # press_keycodes GROUP KEYCODE|+KEYCODE...: +: with Shift
    python3 - "$@" <<'EOF'
import ctypes, ctypes.util, sys, time
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
t = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
x.XOpenDisplay.restype = ctypes.c_void_p
d = ctypes.c_void_p(x.XOpenDisplay(None))
x.XkbLockGroup(d, 0x100, int(sys.argv[1]))
x.XSync(d, 0)
for key in sys.argv[2:]:
    code, shift = int(key.lstrip("+")), key.startswith("+")
    if shift:
        t.XTestFakeKeyEvent(d, 50, 1, 0)
    t.XTestFakeKeyEvent(d, code, 1, 0)
    t.XTestFakeKeyEvent(d, code, 0, 0)
    if shift:
        t.XTestFakeKeyEvent(d, 50, 0, 0)
    x.XSync(d, 0)
    time.sleep(0.02)
time.sleep(0.5)
x.XkbLockGroup(d, 0x100, 0)
x.XSync(d, 0)
EOF
}
setxkbmap -layout us,de
new_target second-group
press_keycodes 1 +59 39 31 42 65  # ; s i g space in the German group
check "\";sig \" pressed in the German second group becomes the snippet" \
    x_wait holds "$work/second-group.txt" "$signature "
echo "     holds: $(tr '\n' '|' <"$work/second-group.txt" 2>/dev/null)"
new_target first-group
press_keycodes 0 +59 39 31 42 65  # the same keys in the US group: "<sig "
check "the same keys in the US first group type \"<sig \" and stay" stays "$work/first-group.txt" '<sig '
press_keycodes 1 +59 39 31 42 65
check "  and pressed next in the German group, in the same window, they become the snippet" \
    x_wait holds "$work/first-group.txt" "<sig $signature "
setxkbmap us

# The program's own settings window: the caption box keeps what is typed.
x_wait icon_docked
xdotool mousemove --window "$(icon_window)" 10 10 click 1
x_wait menu_open
xdotool key Down Down Return
x_wait xdotool search --onlyvisible --name '^Pastrel Setting Screen$'
settings=$(xdotool search --onlyvisible --name '^Pastrel Setting Screen$' | head -1)
xdotool windowactivate --sync "$settings" 2>/dev/null || true
settings_tab "$settings" items-caption
sleep 0.3
# The first row, then txt_caption's middle: the tab control's corner (8, 8) plus the box's
# place on the tab.
xdotool mousemove --window "$settings" 40 56 click 1
sleep 0.3
xdotool mousemove --window "$settings" 300 89 click 1
xdotool key ctrl+a BackSpace
xdotool type --delay 20 ';sig '
sleep 1
# What the box holds, copied to the clipboard with the keyboard (Monitor is off).
xdotool key ctrl+a ctrl+c
sleep 0.3
check "typing \";sig \" into the program's own settings window does not expand" \
    sh -c "[ \"\$(xclip -o -selection clipboard 2>/dev/null)\" = ';sig ' ]"
echo "     the caption box holds: $(xclip -o -selection clipboard 2>/dev/null | tr '\n' '|')"
still_expands after-settings
xdotool windowactivate --sync "$settings" 2>/dev/null || true
xdotool mousemove --window "$settings" 236 355 click 1  # cmd_cancel's middle
x_wait sh -c "! xdotool search --onlyvisible --name '^Pastrel Setting Screen\$'"

# A program on the exclusion list (keepassxc is on the list a new store has).
RESOURCE_NAME=keepassxc new_target excluded
echo "     the excluded window's $(xprop -id "$target_window" WM_CLASS)"
xdotool type --delay 20 ';sig '
check "a program on the exclusion list keeps \";sig \" as typed" stays "$work/excluded.txt" ';sig '
still_expands after-excluded

# wakes: the program's context switches (all threads) while 200 keys are typed elsewhere.
switches() { cat /proc/"$app"/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}'; }
wakes() {
    new_target "$1"
    sleep 0.5
    local before
    before=$(switches)
    xdotool type --delay 5 "$(printf 'abcdefghij%.0s' $(seq 20))"
    sleep 0.5
    echo $(($(switches) - before))
}
on=$(wakes wakes-on)
start_with chk_expand=0
off=$(wakes wakes-off)
echo "     the program woke $on times with expansion on and $off times with it off, for 200 keys"
check "with expansion on the program hears the keys typed elsewhere" test "$on" -ge 200
check "with expansion off nothing the keys do reaches the program" test "$off" -le 5
new_target off
xdotool type --delay 20 ';sig '
check "with expansion off \";sig \" stays as typed" stays "$work/off.txt" ';sig '
# Off, there is no watcher to prove alive: the program itself still answers a click.
opens_menu() { xdotool mousemove --window "$(icon_window)" 10 10 click 1 && x_wait menu_open; }
check "  and the program still opens its menu on a click on the icon" opens_menu
xdotool key Escape

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
