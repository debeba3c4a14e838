# Sourced by the Windows scripts: a Wine prefix of the build's own, a private X display with
# a tray host, and a clean-up that runs however the script ends.
#   wine_prefix DIR            Wine's settings for the prefix DIR, created when missing
#   wine_server_start          a persistent wineserver and Wine's services, started quietly
#   wine_env_start [openbox]   sets up everything and exports WINEPREFIX and DISPLAY
# The caller's EXIT trap must call wine_env_stop.
#   wine_bench_session PRESET  for the benchmarks: builds the preset, sets the EXIT trap,
#                              starts the environment and sets $probe to the test probe

. "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

wine_env_pids=()

# Wine's settings for the prefix DIR, which is created when it is missing.
wine_prefix() {  # wine_prefix DIR
    export WINEPREFIX=$1
    # No Mono or Gecko install dialogs; and no menu builder, which would write a desktop
    # entry into the user's real home for every Start menu link an installer makes.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINEDEBUG=-all
    # Under LANG=C, Wine strips the high bit of command-line bytes.
    export LANG=C.UTF-8
    unset WINEARCH
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        mkdir -p "$(dirname "$WINEPREFIX")"
        wineboot -i </dev/null >/dev/null 2>&1
        wineserver -w
        # A crash must end the process, not wait for someone to close winedbg's dialog.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
            </dev/null >/dev/null 2>&1
    fi
}

# A persistent wineserver (after ending whatever an earlier run left on this prefix), and
# Wine's background services started once with nothing inherited, so they never hold
# ctest's output pipe open.
wine_server_start() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    wineserver -p
    wine cmd /c exit 0 </dev/null >/dev/null 2>&1
}

wine_env_start() {
    wine_prefix "$(pwd)/build/wineprefix"

    # A private display, whatever $DISPLAY says.
    start_xvfb 1280x1024 || return 1
    wine_env_pids+=("$xvfb_pid")

    if [ "${1:-}" = openbox ]; then
        openbox >/dev/null 2>&1 &
        wine_env_pids+=($!)
    fi
    # Without a tray host Wine's Shell_NotifyIcon falls back to its own window and takes
    # seconds; trayer docks the icon at once.
    start_tray_host || { echo "the tray host did not start" >&2; return 1; }
    wine_env_pids+=("$tray_pid")

    wine_server_start
}

wine_env_stop() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    local pid
    for pid in "${wine_env_pids[@]}"; do
        stop_process "$pid"
    done
    wine_env_pids=()
    xvfb_pid="" tray_pid=""
}

wine_bench_session() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" -j"$(nproc)" >/dev/null
    trap wine_env_stop EXIT
    wine_env_start
    probe="build/$preset/pastrel_probe.exe"
}

# wine_process NAME: the Linux process that runs NAME in this prefix (not the start.exe
# that may have launched it).
wine_process() {
    local p
    for p in /proc/[0-9]*; do
        tr '\0' ' ' 2>/dev/null <"$p/cmdline" | grep -qi "$1" || continue
        tr '\0' ' ' 2>/dev/null <"$p/cmdline" | grep -qi start.exe && continue
        tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
        echo "${p#/proc/}"
        return 0
    done
    return 1
}

# wine_server_process: this prefix's wineserver, whose working folder is named after the
# prefix's device and inode; nothing when none runs.
wine_server_process() {
    local p dir
    dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
    for p in /proc/[0-9]*; do
        case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
        [ "$(basename "$(readlink "$p/cwd" 2>/dev/null)")" = "$dir" ] && echo "${p#/proc/}"
    done
    return 0
}

# build_win32_typing_bench: the 32-bit Windows build and the typing benchmarks' driver,
# build/win32/bench_win32_typing.exe.
build_win32_typing_bench() {
    cmake --preset win32 >/dev/null
    cmake --build build/win32 -j"$(nproc)" >/dev/null
    i686-w64-mingw32-g++-posix -std=c++17 -O2 -municode -static \
        -Isrc -o build/win32/bench_win32_typing.exe bench/win32_typing.cpp \
        tests/win32/driver.cpp src/platform/win32/hotkey_keys.cpp \
        -luser32 -lshell32 -ladvapi32 -lversion
}
