# Sourced by the scripts that test the program in a Wayland session: a headless sway (wlroots)
# with Xwayland, started and stopped here.
#   run_unprivileged "$0" "$@"   sway refuses root: as root, runs the calling script again as
#                                the test user (made when missing), and exits with its status
#   start_sway DIR               sway headless in DIR with its own XDG_RUNTIME_DIR; exports
#                                WAYLAND_DISPLAY and DISPLAY (Xwayland's); false, with
#                                "skipped: no sway", when it cannot start
#   stop_sway                    ends sway and whatever it started
#   focused_app                  the app_id (or X11 class) of the window sway has in front
#   focused_title                its title
#   prepare_program PASTREL      a keyboard on the seat, a tray host on Xwayland (both in
#                                $pids) and the store of a first start ($work/pastrel.log)
. "$(dirname "${BASH_SOURCE[0]}")/../lib/common.sh"

sway_test_user=${PASTREL_SWAY_USER:-pastrel-test}

run_unprivileged() {  # run_unprivileged SCRIPT ARGS...
    [ "$(id -u)" -eq 0 ] || return 0
    if ! id "$sway_test_user" >/dev/null 2>&1; then
        useradd --system --create-home --shell /bin/sh "$sway_test_user"
    fi
    local status=0 f readable=1
    for f in "$@"; do
        if [ -e "$f" ] && ! runuser -u "$sway_test_user" -- test -r "$f"; then
            readable=0
        fi
    done
    if [ "$readable" -eq 0 ]; then
        # The checkout sits below a folder the test user cannot enter (a clone in /root):
        # the scripts and the programs they run are copied where it can, in the same layout.
        stage_for_test_user "$@"
        set -- "${staged[@]}"
    fi
    runuser -u "$sway_test_user" -- env -i PATH="$PATH" HOME="$(getent passwd \
        "$sway_test_user" | cut -d: -f6)" LANG=C.UTF-8 CI="${CI:-}" "$@" || status=$?
    [ -z "${stage:-}" ] || rm -rf "$stage"
    exit $status
}

# stage_for_test_user SCRIPT PASTREL: copies tests/ of the checkout and, of the build tree
# PASTREL belongs to, the program and the test helpers, into a fresh folder anyone can read;
# `staged` holds the script and the program there.
stage_for_test_user() {
    local script=$1 program=$2 root tree
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    tree=$(cd "$(dirname "$program")/../../.." && pwd)
    stage=$(mktemp -d /tmp/pastrel-wayland.XXXXXX)
    mkdir -p "$stage/src/tests" "$stage/build/src/platform/qt" "$stage/build/tests/qt"
    cp -a "$root/tests/lib" "$root/tests/qt" "$root/tests/wayland" "$stage/src/tests/"
    cp -a "$program" "$stage/build/src/platform/qt/"
    find "$tree/tests/qt" -maxdepth 1 -type f -perm -u+x -exec cp -a {} "$stage/build/tests/qt/" \;
    chmod -R a+rX "$stage"
    staged=("$stage/src/tests/wayland/$(basename "$script")" \
        "$stage/build/src/platform/qt/$(basename "$program")")
}

sway_pid=""
start_sway() {  # start_sway DIR
    local dir=$1
    if ! command -v sway >/dev/null || ! command -v Xwayland >/dev/null; then
        echo "skipped: no sway"
        return 1
    fi
    export XDG_RUNTIME_DIR=$dir/runtime
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
    # No bar, no borders: windows take the whole output, one at a time.
    cat >"$dir/sway.conf" <<'EOF'
xwayland enable
output HEADLESS-1 resolution 1280x800
default_border none
focus_follows_mouse no
workspace_layout tabbed
EOF
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$dir/sway.conf" >"$dir/sway.log" 2>&1 &
    sway_pid=$!
    SWAYSOCK=""
    if ! wait_for 200 ipc_socket; then
        echo "skipped: no sway (it did not start; see $dir/sway.log)"
        stop_sway
        return 1
    fi
    SWAYSOCK=$(ipc_socket)
    export SWAYSOCK
    # The displays sway hands the programs it starts: its own and Xwayland's.
    local file=$XDG_RUNTIME_DIR/displays _
    for _ in $(seq 20); do
        swaymsg exec "echo \$WAYLAND_DISPLAY \$DISPLAY > $file" >/dev/null 2>&1 || true
        wait_for 10 test -s "$file" && break
    done
    read -r WAYLAND_DISPLAY DISPLAY <"$file" || true
    export WAYLAND_DISPLAY DISPLAY
    # Xwayland starts with its first client.
    wait_for 200 xdpyinfo || {
        echo "Xwayland did not start" >&2
        return 1
    }
}

ipc_socket() { compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -1 | grep .; }

stop_sway() {
    [ -n "$sway_pid" ] || return 0
    swaymsg exit >/dev/null 2>&1 || true
    wait_for 60 ended "$sway_pid" || kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
    sway_pid=""
}

focused_app() { focused_window app; }
focused_title() { focused_window title; }
focused_window() {  # focused_window app|title
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("focused") and n.get("type") in ("con", "floating_con"):
        if sys.argv[1] == "title":
            print(n.get("name") or "")
        else:
            print(n.get("app_id") or (n.get("window_properties") or {}).get("class", ""))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$1"
}

# A keyboard on the seat, as a desktop has: a virtual one that stays (a headless sway has
# none, and a seat without one keeps no keyboard focus to give back after a popup).
prepare_program() {  # prepare_program PASTREL (needs tests/qt/x-session.sh)
    local first
    wtype -s 3600000 "" &
    pids+=("$!")
    start_tray_host
    pids+=("$tray_pid")
    "$1" >"$work/pastrel.log" 2>&1 &
    first=$!
    x_wait icon_docked
    kill "$first"
    wait "$first" 2>/dev/null || true
}
