# Sourced by the Windows scripts: a Wine prefix of the build's own, a private X display with
# a tray host, and a clean-up that runs however the script ends.
#   wine_env_start [openbox]   sets up everything and exports WINEPREFIX and DISPLAY
# The caller's EXIT trap must call wine_env_stop.
#   wine_bench_session PRESET  for the benchmarks: builds the preset, sets the EXIT trap,
#                              starts the environment and sets $probe to the test probe

wine_env_pids=()

wine_env_start() {
    local root
    root="$(pwd)"
    export WINEPREFIX="$root/build/wineprefix"
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEDEBUG=-all
    # Under LANG=C, Wine strips the high bit of command-line bytes.
    export LANG=C.UTF-8
    unset WINEARCH

    mkdir -p "$root/build"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w
        # A crash must end the process, not wait for someone to close winedbg's dialog.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            </dev/null >/dev/null 2>&1
    fi

    # A private display, whatever $DISPLAY says: Xvfb picks a free number itself.
    local fdfile
    fdfile="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    wine_env_pids+=($!)
    local i
    for i in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.1
    done
    if [ ! -s "$fdfile" ]; then
        echo "Xvfb did not start" >&2
        rm -f "$fdfile"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$fdfile" | tr -dc 0-9)"
    rm -f "$fdfile"
    unset WAYLAND_DISPLAY

    if [ "${1:-}" = openbox ]; then
        openbox >/dev/null 2>&1 &
        wine_env_pids+=($!)
    fi
    # Without a tray host Wine's Shell_NotifyIcon falls back to its own window and takes
    # seconds; trayer docks the icon at once.
    trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
        >/dev/null 2>&1 &
    wine_env_pids+=($!)
    sleep 0.5

    # A persistent wineserver (after ending whatever an earlier run left on this prefix), and
    # Wine's background services started once with nothing inherited, so they never hold
    # ctest's output pipe open.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    wineserver -p
    wine cmd /c exit 0 </dev/null >/dev/null 2>&1
}

wine_env_stop() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    local pid
    for pid in "${wine_env_pids[@]}"; do
        kill "$pid" >/dev/null 2>&1 || true
    done
    for pid in "${wine_env_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    wine_env_pids=()
}

wine_bench_session() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" -j"$(nproc)" >/dev/null
    trap wine_env_stop EXIT
    wine_env_start
    probe="build/$preset/pastrel_probe.exe"
}
