# Sourced by the idle benchmarks: the CPU time and context switches of processes over a
# period, from /proc. Needs $secs (the period in seconds).
#   header                       the table's head
#   measure LABEL PID [LABEL PID...]   sleeps $secs and prints one row per process; the
#                                rows are also kept in $measured
#   idle_figure ROW              the run % and the main thread's wake-ups of a row, in words
# stat: utime+stime of /proc/PID/stat (clock ticks, 10 ms each); run: the nanoseconds of
# /proc/PID/task/*/schedstat; vol/invol: context switches of all its threads per second;
# main v/s: the voluntary ones of the main thread.
proc_tck=$(getconf CLK_TCK)

proc_sample() {
    local p=$1
    echo "$(awk '{print $14 + $15}' "/proc/$p/stat")" \
        "$(cat /proc/"$p"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}')" \
        "$(cat /proc/"$p"/task/*/status 2>/dev/null |
            awk '/^voluntary_ctxt/ {v += $2} /^nonvoluntary_ctxt/ {n += $2} END {print v + 0, n + 0}')" \
        "$(awk '/^voluntary_ctxt/ {print $2}' "/proc/$p/status")"
}

proc_row() {  # proc_row NAME BEFORE AFTER PERIOD_NS
    awk -v name="$1" -v tck="$proc_tck" -v ns="$4" -v b="$2" -v a="$3" 'BEGIN {
        split(b, x, " "); split(a, y, " "); s = ns / 1e9
        printf "%-28s %6.1f %8.0f %10.5f %10.5f %8.2f %8.2f %8.2f\n", name, s,
            (y[1] - x[1]) * 1000 / tck, (y[1] - x[1]) * 100 / tck / s,
            (y[2] - x[2]) / 1e9 * 100 / s, (y[3] - x[3]) / s, (y[4] - x[4]) / s,
            (y[5] - x[5]) / s }'
}

header() {
    printf '%-28s %6s %8s %10s %10s %8s %8s %8s\n' process "s" "stat ms" "stat %" \
        "run %" "vol/s" "invol/s" "main v/s"
}

measure() {
    local -a names=() ps=() before=()
    while [ $# -gt 0 ]; do names+=("$1"); ps+=("$2"); shift 2; done
    local i t0 t1
    for i in "${!ps[@]}"; do before[i]=$(proc_sample "${ps[i]}"); done
    t0=$(date +%s%N)
    sleep "$secs"
    t1=$(date +%s%N)
    measured=()
    for i in "${!ps[@]}"; do
        measured[i]=$(proc_row "${names[i]}" "${before[i]}" "$(proc_sample "${ps[i]}")" $((t1 - t0)))
        echo "${measured[i]}"
    done
}

idle_figure() {
    echo "$1" | awk '{printf "%s %% of a core, %s wake-ups/s", $(NF - 3), $NF}'
}
