# Sourced by the scripts that need an X display. with_display starts a private Xvfb on a
# free display number when $DISPLAY is unset or unreachable; stop_display ends it again.
xvfb_pid=""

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
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}

# The Linux program, built first when it is missing.
pastrel_program=build/linux/src/platform/qt/pastrel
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
