#!/usr/bin/env bash
# Screenshots of the Linux program under X: the tray popup, each of the five tabs of the
# settings window, the About box and the snippet picker, into a folder under build/ (or the
# one given).
# Uses a private Xvfb with openbox and trayer unless FORCE_DISPLAY=1 and $DISPLAY is set.
# Usage: scripts/screenshots-qt.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-build/linux/screenshots}" && cd "${1:-build/linux/screenshots}" && pwd)
. tests/qt/x-session.sh
[ "${FORCE_DISPLAY:-0}" = 1 ] || unset DISPLAY

x_script_start

ensure_program

visible() { xdotool search --onlyvisible --name "$1" | head -1; }
shoot_window() {  # shoot_window WINDOW FILE: the window with its frame
    import -window "$1" -frame "$out/$2.png" 2>/dev/null || import -window "$1" "$out/$2.png"
}

with_display
ensure_window_manager
start_tray_host

# Two snippets make the list and the menu worth a look; the program writes the other
# values when it starts.
private_config "$work"
seed_store --item Signature 'Kind regards,\r\nAlex' --item Address '1 Main Street'
"$pastrel_program" >/dev/null 2>&1 &
app=$!
pids+=("$app")

x_wait icon_docked
icon=$(icon_window)
sleep 0.3

# The popup, from a left click on the icon.
xdotool mousemove --window "$icon" 10 10 click 1
sleep 0.5
import -window root "$out/popup.png"
xdotool key Escape
sleep 0.3

# The settings window, from a right click, one tab after the other.
xdotool mousemove --window "$icon" 10 10 click 3
x_wait visible '^Pastrel Setting Screen$'
settings=$(visible '^Pastrel Setting Screen$')
xdotool windowactivate --sync "$settings" 2>/dev/null || true
sleep 0.3
# A click on each tab: Ctrl+Tab types a tab once the focus is in the Items Text box.
for tab in items-caption:55 items-text:138 settings:206 date:262 keyboard:318; do
    xdotool mousemove --window "$settings" "${tab#*:}" 20 click 1
    sleep 0.3
    shoot_window "$settings" "settings-${tab%:*}"
done

# The About box, from the popup's first entry.
xdotool mousemove --window "$icon" 10 10 click 1
sleep 0.5
xdotool key Down Return
if x_wait visible '^About$'; then
    sleep 0.3
    shoot_window "$(visible '^About$')" about
    import -window root "$out/about-on-screen.png"
    xdotool key Return
fi

# The snippet picker, from its hotkey, over the settings window; then narrowed by a search.
xdotool windowactivate --sync "$settings" 2>/dev/null || true
xdotool mousemove --window "$settings" 120 90
sleep 0.3
xdotool key --clearmodifiers ctrl+shift+Insert
if x_wait visible '^Pastrel$'; then
    sleep 0.5
    shoot_window "$(visible '^Pastrel$')" picker
    xdotool type --delay 30 "re"
    sleep 0.3
    shoot_window "$(visible '^Pastrel$')" picker-search
    import -window root "$out/picker-on-screen.png"
    xdotool key Escape
fi

echo "Screenshots of the Linux program are in $out:"
ls -1 "$out"
