# Sourced by the scripts that need an X display. with_display starts a private Xvfb on a
# free display number when $DISPLAY is unset or unreachable; stop_display ends it again,
# with the tray host and the window manager started here.
xvfb_pid=""

# Polls COMMAND every 50 ms for up to 10 s.
x_wait() {
    for _ in $(seq 200); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.05
    done
    return 1
}

with_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # -displayfd picks a free display number and writes it once the server is ready.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    local number
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
}

stop_display() {
    stop_tray_host
    if [ -n "$wm_pid" ]; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
        wm_pid=""
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}

# The Linux program (or the one PASTREL_PROGRAM names), built first when it is missing.
pastrel_program=${PASTREL_PROGRAM:-build/linux/src/platform/qt/pastrel}
ensure_program() {
    [ -x "$pastrel_program" ] && return 0
    cmake --preset linux >/dev/null
    cmake --build build/linux -j"$(nproc)" >/dev/null
}

# A tray host on the display, docked and ready; stop_tray_host (or stop_display) ends it.
tray_pid=""
# A tray host that has not shown itself after 10 s is started once more.
start_tray_host() {
    local attempt i
    for attempt in 1 2; do
        trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
            >/dev/null 2>&1 &
        tray_pid=$!
        for i in $(seq 200); do
            xdotool search --onlyvisible --class trayer >/dev/null 2>&1 && return 0
            sleep 0.05
        done
        stop_tray_host
    done
    return 1
}
stop_tray_host() {
    if [ -n "$tray_pid" ]; then
        kill "$tray_pid" 2>/dev/null || true
        wait "$tray_pid" 2>/dev/null || true
        tray_pid=""
    fi
}

# openbox, unless a window manager runs on the display already (one that has ended leaves
# its check window's id on the root behind).
wm_pid=""
wm_running() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
    [ -n "$check" ] && xwininfo -id "$check" >/dev/null 2>&1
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
# inside the tray host, and the popup menu, a child of the root.
pastrel_windows() {  # pastrel_windows docked|loose
    local w root parent
    root=$(printf '%d' "$(xwininfo -root | awk '/Window id:/ {print $4}')")
    for w in $(xdotool search --onlyvisible --classname '^pastrel$' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = pastrel ] || continue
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
icon_window() { pastrel_windows docked | head -1; }
icon_docked() { [ -n "$(icon_window)" ]; }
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
