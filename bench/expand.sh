#!/usr/bin/env bash
# What the keyboard watcher of abbreviations costs on X11, and how fast an expansion lands:
# - the Linux program's CPU time (all threads, /proc/PID/task/*/schedstat) while xdotool
#   types 1000 keys into a Qt text window, with expansion on and off, and the CPU time of
#   the X server and the text window for the same typing with the program running and with
#   it not running at all;
# - the time from the trigger key (the space after ";big", pressed by xdotool) to the last
#   character of a 200-character expansion arriving in the text window, beside the time
#   from xdotool's start to a single key arriving;
# - the program's wake-ups while idle with expansion on (as bench/idle.sh counts them).
# Usage: bench/expand.sh [RUNS] [IDLE_SECONDS]   (defaults 5 and 30; a private Xvfb when
# no display)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
secs=${2:-30}
. tests/qt/x-session.sh
. bench/x_target.sh
. bench/table.sh

bench_target_session
setxkbmap us
private_config "$work"
server=${xvfb_pid:-}

keys=$(printf 'abcdefghi %.0s' $(seq 100))  # 1000 keys
printf '%s' "$keys" >"$work/keys.txt"
printf '%s.' "$keys" >"$work/keys-and-one.txt"
big=$(python3 -c "
t = 'Dear customer, thank you for your message. ' * 5
print((t[:120] + '\n' + t)[:200], end='')")
printf '%s ' "$big" >"$work/big-expected.txt"

start_with() {  # start_with chk_expand=0|1
    if [ -n "$app" ]; then
        kill "$app"
        wait "$app" 2>/dev/null || true
        app=""
    fi
    seed_store --item Big "$big" --abbrev ';big' mon=0 chk_wav=0 "$@"
    "$pastrel" >>"$work/pastrel.log" 2>&1 &
    app=$!
    x_wait icon_docked
}
stop_app() {
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=""
}

cpu_ns() {  # all threads of PID, 0 when there is none
    [ -n "$1" ] || { echo 0; return; }
    { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } | awk '{s += $1} END {printf "%.0f\n", s}'
}
now_ns() { date +%s%N; }

# A fresh target window in front, expecting the text of FILE and ending when it holds it or
# after IDLE_MS without a change; sets $target.
target_for() {  # target_for NAME FILE [IDLE_MS]
    "$work/typing_target" "$work/$1.out" "$2" "${3:-3000}" "Bench Target $1" &
    target=$!
    pids+=("$target")
    x_wait xdotool search --onlyvisible --name "^Bench Target $1\$"
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^Bench Target $1\$" | head -1)"
    sleep 0.5
}

# typing_cost NAME: 1000 keys by xdotool; prints "program_ms server_ms target_ms complete".
# The target waits for one character more than is typed, so that it is still there to be
# measured after the last key; what it holds is compared once it has ended.
typing_cost() {
    target_for "$1" "$work/keys-and-one.txt" 1500
    local a0 s0 t0 a1 s1 t1 done=0
    a0=$(cpu_ns "$app") s0=$(cpu_ns "$server") t0=$(cpu_ns "$target")
    xdotool type --delay 0 --file "$work/keys.txt"
    sleep 0.5
    a1=$(cpu_ns "$app") s1=$(cpu_ns "$server") t1=$(cpu_ns "$target")
    wait_for 200 ended "$target" || kill "$target" 2>/dev/null || true
    wait "$target" 2>/dev/null || true
    cmp -s "$work/$1.out" "$work/keys.txt" && done=1
    awk -v a="$((a1 - a0))" -v s="$((s1 - s0))" -v t="$((t1 - t0))" -v c="$done" \
        'BEGIN {printf "%.2f %.2f %.2f %d\n", a / 1e6, s / 1e6, t / 1e6, c}'
}

# arrival_ms NAME T0: once target NAME has ended, the clock from T0 (ns) to the last
# character it received, or "incomplete" when it did not get the whole text.
arrival_ms() {
    local last=0 done=0
    wait_for 200 ended "$target" || kill "$target" 2>/dev/null || true
    wait "$target" 2>/dev/null || true
    [ -f "$work/$1.out.times" ] && read -r _ last done _ <"$work/$1.out.times"
    if [ "$done" = 1 ]; then
        awk -v a="$2" -v b="$last" 'BEGIN {printf "%.1f\n", (b - a) / 1e6}'
    else
        echo "incomplete"
    fi
}

# latency NAME: ";big" typed, then the clock from the space to the last character.
latency() {
    target_for "$1" "$work/big-expected.txt"
    xdotool type --delay 20 ';big'
    sleep 0.3
    local t0
    t0=$(now_ns)
    xdotool key space
    arrival_ms "$1" "$t0"
}

# baseline NAME: the clock from xdotool's start to its one key arriving, nothing expanded.
baseline() {
    printf ' ' >"$work/space.txt"
    target_for "$1" "$work/space.txt"
    local t0
    t0=$(now_ns)
    xdotool key space
    arrival_ms "$1" "$t0"
}

col() { awk -v c="$1" '{print $c}' "$2" | median; }
echo "display $DISPLAY; $runs runs; 1000 keys by xdotool type --delay 0 into a Qt text window"
for who in on off none; do
    case $who in
        on) start_with chk_expand=1 ;;
        off) start_with chk_expand=0 ;;
        none) stop_app ;;
    esac
    : >"$work/cost-$who"
    for r in $(seq "$runs"); do typing_cost "$who-$r" >>"$work/cost-$who"; done
    echo "  expansion $who: program ms / X server ms / target ms / complete, each run:"
    sed 's/^/    /' "$work/cost-$who"
done
p_on=$(col 1 "$work/cost-on") p_off=$(col 1 "$work/cost-off")
s_on=$(col 2 "$work/cost-on") s_none=$(col 2 "$work/cost-none")
t_on=$(col 3 "$work/cost-on") t_none=$(col 3 "$work/cost-none")
echo "median program CPU per 1000 keys: expansion on $p_on ms, off $p_off ms"
echo "median X server / target CPU: program on $s_on / $t_on ms, program not running $s_none / $t_none ms"
bench_row "expansion on, CPU per 1000 keys typed by xdotool" Linux \
    "program $p_on ms (expansion off $p_off ms); X server $s_on ms (program not running $s_none ms)"

start_with chk_expand=1
: >"$work/latency"
for r in $(seq "$runs"); do latency "big-$r" >>"$work/latency"; done
echo "trigger key to the last of 200 characters, ms, each run: $(tr '\n' ' ' <"$work/latency")"
lat=$(grep -v incomplete "$work/latency" | median || echo "none complete")
: >"$work/baseline"
for r in $(seq "$runs"); do baseline "space-$r" >>"$work/baseline"; done
base=$(grep -v incomplete "$work/baseline" | median || echo "none complete")
echo "median: $lat ms; xdotool's start to its one key arriving, nothing expanded: $base ms"
bench_row "expansion, trigger key to the last of 200 characters" Linux \
    "$lat ms (of which xdotool's start to its key arriving: $base ms)"

. bench/proc_cost.sh
sleep 2
echo "idle ${secs} s with expansion on, nobody typing:"
header
measure "pastrel (expansion on)" "$app"
bench_row "idle ${secs} s, expansion on" Linux "$(idle_figure "${measured[0]}")"
