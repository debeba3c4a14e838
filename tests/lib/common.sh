# Sourced by the test and benchmark scripts: the pieces they share.
#   wait_for TRIES COMMAND...   polls COMMAND (its output dropped) every 50 ms, TRIES times
#   median [VALUE...]           the median of the values (of stdin's lines without any)
#   check DESCRIPTION COMMAND...  one pass or failure, counted in $passed and $failed
#   check_summary               "N passed, N failed"; fails when any check failed
#   start_xvfb WIDTHxHEIGHT     a private Xvfb on a free display number: exports DISPLAY and
#                               sets $xvfb_pid
#   start_tray_host / stop_tray_host   trayer on $DISPLAY, docked and ready; $tray_pid
#   stop_process PID            ends PID and waits for it, quietly
#   running PID / ended PID     whether the process PID runs
[ -z "${pastrel_common_sourced:-}" ] || return 0
pastrel_common_sourced=1

wait_for() {  # wait_for TRIES COMMAND...
    local tries=$1 _
    shift
    for _ in $(seq "$tries"); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.05
    done
    return 1
}

# The middle value of the sorted list; for an even count, the mean of the two middle ones.
# Every figure a script calls a median is this one, so that two rows of the benchmark table
# always agree on what it means.
median() {  # median [VALUE...]
    if [ $# -gt 0 ]; then printf '%s\n' "$@"; else cat; fi | sort -g |
        awk 'NF {v[++n] = $1}
             END {
                 if (n == 0) exit 1
                 print (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
             }'
}

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        echo "ok   - $what"
        passed=$((passed + 1))
    else
        echo "FAIL - $what"
        failed=$((failed + 1))
    fi
}
check_summary() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

xvfb_pid=""
start_xvfb() {  # start_xvfb WIDTHxHEIGHT
    local fifo number=""
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # -displayfd picks a free display number and writes it once the server is ready.
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ]; then
        echo "Xvfb did not start" >&2
        xvfb_pid=""
        return 1
    fi
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
}

running() { kill -0 "$1" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }

stop_process() {  # stop_process PID
    [ -n "${1:-}" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

tray_pid=""
# A tray host that has not shown itself after 10 s is started once more.
start_tray_host() {
    local _
    for _ in 1 2; do
        trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
            >/dev/null 2>&1 &
        tray_pid=$!
        wait_for 200 xdotool search --onlyvisible --class trayer && return 0
        stop_tray_host
    done
    return 1
}
stop_tray_host() {
    stop_process "$tray_pid"
    tray_pid=""
}
