#!/usr/bin/env bash
# Abbreviations and password fields of other programs: with the accessibility bus running,
# ";sig " typed into a GTK 3 password entry stays as typed, while the plain entry beside it
# gets the snippet. The bus tells the focused control's role; it is asked once per expansion.
# Usage: password_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$@"
gtk_target=$(dirname "$0")/gtk_target.py
signature="Kind regards, Anna Berg"

ensure_window_manager
start_tray_host
setxkbmap us

# The accessibility bus on a session bus of the run's own, as a desktop session starts them.
start_session_bus
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
x_wait dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress

seed_store --item Signature "$signature" --abbrev ';sig' mon=0 chk_wav=0 chk_expand=1
"$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
check "the icon docks" x_wait icon_docked

/usr/bin/python3 "$gtk_target" password "$work/gtk" >>"$work/gtk.log" 2>&1 &
pids+=($!)
gtk_pid=$!
x_wait xdotool search --all --onlyvisible --pid "$gtk_pid" --name '^Password Target$'
xdotool windowactivate --sync "$(xdotool search --all --onlyvisible --pid "$gtk_pid" --name '^Password Target$' | head -1)"
sleep 0.5
holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }

xdotool type --delay 20 ';sig '
check "\";sig \" in the plain GTK entry becomes the snippet" \
    x_wait holds "$work/gtk-plain.txt" "$signature "
xdotool key Tab
sleep 0.3
xdotool type --delay 20 ';sig '
check "\";sig \" in the GTK password entry stays as typed" \
    x_wait holds "$work/gtk-password.txt" ';sig '
sleep 1
check "and is still as typed a moment later" holds "$work/gtk-password.txt" ';sig '
# Back in the plain entry, the same keys still expand: the program heard the keys typed
# into the password entry and left them alone.
xdotool key shift+Tab
sleep 0.3
xdotool key End
xdotool type --delay 20 ';sig '
check "  and typed next into the plain entry again it becomes the snippet" \
    x_wait holds "$work/gtk-plain.txt" "$signature $signature "
check "  while the password entry still holds it as typed" holds "$work/gtk-password.txt" ';sig '
echo "     plain: $(cat "$work/gtk-plain.txt" 2>/dev/null), password: $(cat "$work/gtk-password.txt" 2>/dev/null)"

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
