# Sourced by the scripts that need an X display. with_display starts a private Xvfb on a
# free display number when $DISPLAY is unset or unreachable; stop_display ends it again,
# with the tray host and the window manager started here.
. "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

# Polls COMMAND every 50 ms for up to 10 s.
x_wait() { wait_for 200 "$@"; }

with_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    start_xvfb 1280x800
}

stop_display() {
    stop_tray_host
    stop_process "$wm_pid"
    wm_pid=""
    stop_process "$xvfb_pid"
    xvfb_pid=""
}

# The Linux program (or the one PASTREL_PROGRAM names) and the store seeding tool built
# beside it, built first when either is missing: in the build the program belongs to (the
# app build of scripts/start.sh needs no test library), or in the linux preset's.
pastrel_program=${PASTREL_PROGRAM:-build/linux/src/platform/qt/pastrel}
ensure_program() {
    [ -x "$pastrel_program" ] && [ -x "$(seed_tool)" ] && return 0
    local tree
    tree=$(dirname "$pastrel_program")/../../..
    if [ ! -f "$tree/CMakeCache.txt" ]; then
        cmake --preset linux >/dev/null
        tree=build/linux
    fi
    cmake --build "$tree" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
}

# The build's tests/qt folder, from the program's path ($pastrel when a script has set it).
build_tools() { echo "$(dirname "$(readlink -f "${pastrel:-$pastrel_program}")")/../../../tests/qt"; }
seed_tool() { echo "$(build_tools)/pastrel_seed"; }
# Writes the store $db through the program's own store code (see tests/qt/seed.cpp):
#   seed_store [N] [--item CAPTION TEXT]... [--item-file CAPTION FILE]... [NAME=VALUE]...
seed_store() { "$(seed_tool)" "$db" "$@"; }

# A tray host on the display, docked and ready: start_tray_host of tests/lib/common.sh;
# stop_tray_host (or stop_display) ends it.

# openbox, unless a window manager runs on the display already (one that has ended leaves
# its check window's id on the root behind).
wm_pid=""
wm_running() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
    [ -n "$check" ] && xwininfo -id "$check" >/dev/null 2>&1
}
# A session bus of the run's own, as a desktop session starts one; its address is exported.
start_session_bus() {
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus-address" \
        >/dev/null 2>&1 &
    pids+=($!)
    x_wait test -s "$work/bus-address"
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}

ensure_window_manager() {
    wm_running && return 0
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    x_wait wm_running
}

# A store of the program's own under DIR: exports XDG_CONFIG_HOME and XDG_RUNTIME_DIR, sets
# $db (the SQLite file) and $key (the program key), and leaves out the session bus, so the
# program docks in the X11 tray rather than with a StatusNotifier host elsewhere.
private_config() {  # private_config DIR
    export XDG_CONFIG_HOME=$1/config XDG_RUNTIME_DIR=$1/runtime
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DBUS_SESSION_BUS_ADDRESS
    db="$XDG_CONFIG_HOME/Varnock Inc/Pastrel.sqlite"
    key='Software\Varnock Inc\Pastrel'
}

# The program's small windows, which Qt names after the program: the tray icon, docked
# inside the tray host, and the popup menu, a child of the root. A balloon or a tooltip at
# the icon is neither.
is_tooltip() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP; }
pastrel_windows() {  # pastrel_windows docked|loose
    local w root parent
    root=$(printf '%d' "$(xwininfo -root | awk '/Window id:/ {print $4}')")
    for w in $(xdotool search --onlyvisible --classname '^pastrel$' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = pastrel ] || continue
        ! is_tooltip "$w" || continue
        parent=$(xwininfo -children -id "$w" 2>/dev/null | awk '/Parent window id:/ {print $4}')
        [ -n "$parent" ] || continue
        if [ "$(printf '%d' "$parent")" = "$root" ]; then
            [ "$1" = loose ] && echo "$w"
        else
            [ "$1" = docked ] && echo "$w"
        fi
    done
    return 0
}
# The balloons the program shows at its icon: windows of the tooltip kind, taller than the
# one line of the icon's own tooltip.
pastrel_balloons() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^pastrel$' 2>/dev/null); do
        is_tooltip "$w" || continue
        [ "$(xwininfo -id "$w" 2>/dev/null | awk '/^ *Height:/ {print $2}')" -gt 60 ] && echo "$w"
    done
    return 0
}
icon_window() { pastrel_windows docked | head -1; }
icon_docked() { [ -n "$(icon_window)" ]; }
icon_gone() { [ -z "$(icon_window)" ]; }
menu_open() { [ -n "$(pastrel_windows loose)" ]; }
menu_closed() { [ -z "$(pastrel_windows loose)" ]; }

# For a script that runs the program: a work folder ($work), the helper processes to end
# ($pids) and the program's pid ($app), all ended and removed at exit with the display.
x_script_start() {
    work=$(mktemp -d)
    pids=()
    app=""
    trap x_script_cleanup EXIT
}
# e2e_script_start PASTREL [SCREENSHOT_DIR]: the start of an end-to-end script: $pastrel and
# the test $helper, the $shots folder, the run's folder with a private configuration, and a
# word on where the run stopped if a command fails.
e2e_script_start() {
    pastrel=$(readlink -f "$1")
    helper=$(dirname "$pastrel")/../../../tests/qt/e2e_helper
    shots=${2:-$(mktemp -d)}
    mkdir -p "$shots"
    : "${DISPLAY:?$(basename "$0") needs an X display}"
    export LC_ALL=C.UTF-8
    x_script_start
    private_config "$work"
    trap 'echo "FAIL - the run stopped at line $LINENO: $BASH_COMMAND"; cat "$work/pastrel.log" 2>/dev/null' ERR
}
# Starts $pastrel, with the run's own bin folder first on PATH (where a script puts a stand-in
# editor), and waits until its icon is docked; $app is its pid, and stop_app ends it.
start_app() {
    PATH="$work/bin:$PATH" "$pastrel" >>"$work/pastrel.log" 2>&1 &
    app=$!
    x_wait icon_docked
    sleep 0.5
}
stop_app() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
}
x_script_cleanup() {
    local p
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    # What the program started for the run (a Test It editor) lives on after it: every
    # process that names the run's own folder goes too, so no window of this run is left
    # in front of the next script's.
    pkill -f -- "$work" 2>/dev/null || true
    # Let them go before their folders do (a sound server writes there until it ends).
    for p in "${pids[@]}" $app; do wait "$p" 2>/dev/null || true; done
    stop_display
    rm -rf "$work"
}

# choose INDEX OUT: a fresh text window of the $helper in front writing to OUT (the one of
# the last call ended first; $target is its pid), then snippet INDEX from the popup (past
# About, Settings, Exit and the two dates).
target=""
# fresh_target OUT: the text window of choose, in front, without choosing anything.
fresh_target() {
    [ -z "$target" ] || { kill "$target" 2>/dev/null || true; wait "$target" 2>/dev/null || true; }
    "$helper" type "$1" >/dev/null 2>&1 &
    target=$!
    pids+=("$target")
    x_wait xdotool search --all --onlyvisible --pid "$target" --name '^Typing Target$'
    xdotool windowactivate --sync "$(xdotool search --all --onlyvisible --pid "$target" --name '^Typing Target$' | head -1)"
}
choose() {
    fresh_target "$2"
    sleep 0.3
    sleep 0.5  # past the double-click time since the last click on the icon
    xdotool mousemove --window "$(icon_window)" 10 10 click 1
    x_wait menu_open
    # shellcheck disable=SC2046
    xdotool key $(printf 'Down %.0s' $(seq $((6 + $1)))) Return
}

settings_window() { xdotool search --onlyvisible --name '^Pastrel Setting Screen$' | head -1; }
settings_shown() { [ -n "$(settings_window)" ]; }
# The settings window from a right click on the docked icon; $settings is its window.
open_settings() {
    xdotool mousemove --window "$(icon_window)" 10 10 click 3
    x_wait settings_shown
    settings=$(settings_window)
    sleep 0.3
}
click_on() {  # click_on X Y, in the settings window's client area
    xdotool windowactivate --sync "$settings" 2>/dev/null || true
    xdotool mousemove --window "$settings" "$1" "$2" click 1
    sleep 0.2
}

# Brings a tab of the settings window WINDOW to the front with a click on its header (the
# headers' middles at 96 DPI with the window's font). Ctrl+Tab is no way there: in the Items
# Text box it types a tab.
settings_tab() {  # settings_tab WINDOW items-caption|items-text|settings|date
    local x
    case $2 in
        items-caption) x=55 ;;
        items-text) x=138 ;;
        settings) x=206 ;;
        date) x=262 ;;
        *) return 1 ;;
    esac
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool mousemove --window "$1" "$x" 20 click 1
}
