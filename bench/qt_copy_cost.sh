#!/usr/bin/env bash
# What a large copy costs the Linux program: its CPU time (utime+stime of /proc/PID/stat,
# and the nanoseconds of /proc/PID/task/*/schedstat) over COPIES copies of SIZE_KB each,
# made one after another with xclip, with Monitor on and the list full (30 snippets), with
# Monitor off, and with Monitor on and room in the list (each copy is then stored); per
# copy, after the program's CPU while nothing is copied for the same time is taken off.
# Usage: bench/qt_copy_cost.sh [COPIES] [SIZE_KB]   (defaults 20 and 1024; a private Xvfb
# when no display)
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-20}
size_kb=${2:-1024}
pause=0.3
. bench/table.sh
. tests/qt/x-session.sh
x_script_start
ensure_program
pastrel=$(readlink -f "$pastrel_program")
with_display
start_tray_host
private_config "$work"

for i in $(seq "$copies"); do
    { printf 'copy %d of a large text ' "$i"; head -c $((size_kb * 1024)) /dev/zero | tr '\0' 'x'; } \
        >"$work/copy-$i.txt"
done

cpu() {  # "stat_ticks schedstat_ns" of $app, all threads
    echo "$(awk '{print $14 + $15}' "/proc/$app/stat")" \
        "$(cat /proc/"$app"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}')"
}
tck=$(getconf CLK_TCK)
copy_all() {
    local i
    for i in $(seq "$copies"); do
        xclip -selection clipboard -i "$work/copy-$i.txt" >/dev/null 2>&1 </dev/null
        sleep "$pause"
    done
    sleep 1
}

# phase NAME SEED...: prints "NAME stat_ms_per_copy run_ms_per_copy stored"
phase() {
    local name=$1 b0 b1 c0 c1 stored
    shift
    rm -f "$db"*
    seed_store "$@"
    "$pastrel" >>"$work/pastrel.log" 2>&1 &
    app=$!
    x_wait icon_docked
    sleep 1
    before=$(sqlite3 "$db" "select count(*) from vals where name='Text'")
    # The same time without a copy, taken off below.
    b0=$(cpu)
    sleep "$(awk -v n="$copies" -v p="$pause" 'BEGIN {print n * p + 1}')"
    b1=$(cpu)
    c0=$(cpu)
    copy_all
    c1=$(cpu)
    stored=$(($(sqlite3 "$db" "select count(*) from vals where name='Text'") - before))
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=""
    awk -v name="$name" -v n="$copies" -v t="$tck" -v s="$stored" -v b0="$b0" -v b1="$b1" \
        -v c0="$c0" -v c1="$c1" 'BEGIN {
            split(b0, x, " "); split(b1, y, " "); split(c0, u, " "); split(c1, v, " ")
            stat = ((v[1] - u[1]) - (y[1] - x[1])) * 1000 / t / n
            run = ((v[2] - u[2]) - (y[2] - x[2])) / 1e6 / n
            printf "%s %.1f %.1f %d\n", name, stat, run, s }'
}

echo "$copies copies of $size_kb KB with xclip, $pause s apart; CPU ms per copy (idle taken off)"
printf '%-10s %10s %10s %8s\n' list "stat ms" "run ms" stored
rows=()
for p in "full 30 mon=1" "off 2 mon=0" "room 2 mon=1"; do
    read -r name n setting <<<"$p"
    row=$(phase "$name" "$n" "$setting")
    rows+=("$row")
    read -r a b c d <<<"$row"
    printf '%-10s %10s %10s %8s\n' "$a" "$b" "$c" "$d"
done
run_of() { printf '%s\n' "${rows[@]}" | awk -v n="$1" '$1 == n {print $3}'; }
bench_row "a copy of $size_kb KB, the program's CPU, Monitor on and the list full (30 snippets)" Linux \
    "$(run_of full) ms (Monitor off: $(run_of off) ms; room in the list, the copy stored: $(run_of room) ms)"
