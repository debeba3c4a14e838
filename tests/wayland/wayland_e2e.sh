#!/usr/bin/env bash
# The real Linux program in a Wayland session (headless sway with Xwayland): snippets chosen
# from its tray icon reach a native window (foot) and an X11 one (xterm) exactly, by typing
# and by the clipboard; copies made by native programs reach the monitor; with no window at
# all the text goes to the clipboard with one message.
# Usage: wayland_e2e.sh PATH_TO_PASTREL   (as root it runs itself as an unprivileged user)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/sway-session.sh"
run_unprivileged "$0" "$(readlink -f "$1")"
. "$here/../qt/x-session.sh"

pastrel=$(readlink -f "$1")
work=$(mktemp -d)
pids=()
app=""
finish() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    stop_sway
    rm -rf "$work"
}
trap finish EXIT
if ! start_sway "$work"; then
    [ -z "${CI:-}" ] || { echo "FAIL - sway must run in CI: scripts/install-deps.sh installs it"; exit 1; }
    exit 0
fi
private_config "$work"
export LC_ALL=C.UTF-8
trap 'echo "FAIL - the run stopped at line $LINENO: $BASH_COMMAND"; cat "$work/pastrel.log" 2>/dev/null' ERR

text="Kind regards, Zoë € — ok"
prepare_program "$pastrel"
# The second snippet is long enough for Paste It, the first is typed.
long="Pasted into a native window: Zoë € — and back, «exactly»"
printf '%s' "$text" >"$work/snippet.txt"
printf '%s' "$long" >"$work/long.txt"
seed_store --item-file "Regards" "$work/snippet.txt" --item-file "Long" "$work/long.txt" \
    mon=1 chk_wav=0 chk_typeit=1 chk_paste=1 paste_min=40
"$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks in a tray host on Xwayland" x_wait icon_docked

holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
in_front() { [ "$(focused_title)" = "$1" ]; }
# target KIND TITLE OUT: a terminal of KIND (foot: native, xterm: X11) titled TITLE, in front,
# writing every byte it receives to OUT; the terminal of the call before goes.
target=""
target() {
    [ -z "$target" ] || { kill "$target" 2>/dev/null || true; wait "$target" 2>/dev/null || true; }
    local run="stty raw -echo; exec cat > '$3'"
    case $1 in
        foot) foot --title="$2" sh -c "$run" >/dev/null 2>&1 & ;;
        xterm) xterm -title "$2" -e sh -c "$run" >/dev/null 2>&1 & ;;
    esac
    target=$!
    pids+=("$target")
    wait_for 200 in_front "$2" || { echo "FAIL - $1 $2 did not come to the front (front: $(focused_title))"; return 1; }
    # An X11 window clear of the tray host in the middle, where X11 clicks reach the icon.
    [ "$1" != xterm ] ||
        swaymsg "[title=\"$2\"] floating enable, resize set 500 200, move absolute position 0 560" >/dev/null
    sleep 0.3
}
# Snippet INDEX (0 when not given) from the tray icon's menu (past About, Settings, Exit
# and the two dates).
choose_snippet() {
    sleep 0.5
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    x_wait menu_open
    # shellcheck disable=SC2046
    xdotool key $(printf 'Down %.0s' $(seq $((6 + ${1:-0})))) Return
}
message_shown() { xdotool search --onlyvisible --name '^Varnock Pastrel$'; }
no_message() { ! message_shown >/dev/null 2>&1; }

target foot typed-foot "$work/foot.txt"
choose_snippet
check "Type It types the text exactly into a native window" x_wait holds "$work/foot.txt" "$text"
echo "     typed: $(cat "$work/foot.txt" 2>/dev/null)"
check "no message comes with it" no_message

target xterm TypedXterm "$work/xterm.txt"
choose_snippet
check "Type It types the text exactly into an X11 window under Xwayland" \
    x_wait holds "$work/xterm.txt" "$text"
echo "     typed: $(cat "$work/xterm.txt" 2>/dev/null)"

# No window at all: an empty workspace in front.
kill "$target" 2>/dev/null || true
wait "$target" 2>/dev/null || true
target=""
swaymsg workspace 9 >/dev/null
printf 'what the user copied' | wl-copy
choose_snippet
check "with no window to type into, a message says so" x_wait message_shown
xdotool key Return
check "the message comes once" x_wait no_message
check "and the text is on the clipboard" x_wait sh -c "[ \"\$(wl-paste -n)\" = '$text' ]"
sleep 0.5
check "no second message follows" no_message
# That is the clipboard native windows paste from.
swaymsg workspace 1 >/dev/null
target foot clip-foot "$work/clip.txt"
wtype -M ctrl -M shift v -m shift -m ctrl
check "a native window pastes the delivered text with its paste key" \
    x_wait holds "$work/clip.txt" "$text"

# Paste It: the text reaches the native window through the clipboard, and what the user
# had copied is there again afterwards, exactly.
target foot pasted-foot "$work/pasted.txt"
printf 'what the user copied, «exactly»' | wl-copy
choose_snippet 1
check "Paste It pastes the text exactly into a native window" \
    x_wait holds "$work/pasted.txt" "$long"
check "and gives the user's clipboard back exactly" \
    x_wait sh -c "[ \"\$(wl-paste -n)\" = 'what the user copied, «exactly»' ]"

# The monitor: two copies made by a native program 50 ms apart, with a native window in
# front, both stored.
caption_stored() {
    [ "$(sqlite3 "$db" "select count(*) from vals where name='Caption' and value='$1'")" -ge 1 ]
}
printf 'First native copy' | wl-copy
sleep 0.05
printf 'Second native copy' | wl-copy
check "the first of two native copies 50 ms apart is stored" x_wait caption_stored "First native copy"
check "and the second" x_wait caption_stored "Second native copy"
check "the program's own delivery is not stored" \
    sh -c "! [ \"\$(sqlite3 '$db' \"select count(*) from vals where name='Caption' and value like 'Kind regards%'\")\" -ge 1 ]"

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
