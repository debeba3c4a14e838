# Sourced by the benchmarks, with the scripts' shared pieces (tests/lib/common.sh): every
# median in a row is that library's median. bench_row WHAT PLATFORM FIGURE adds one figure
# to the summary that "bench/run.sh all" prints at its end; without $BENCH_TABLE it does
# nothing.
. "$(dirname "${BASH_SOURCE[0]}")/../tests/lib/common.sh"

bench_row() {
    if [ -n "${BENCH_TABLE:-}" ]; then
        printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$BENCH_TABLE"
    fi
    return 0
}

# bench_list A B C prints "A / B / C".
bench_list() {
    local out=$1
    shift
    for v in "$@"; do out="$out / $v"; done
    echo "$out"
}

# bench_ratio "A UNIT" "B UNIT" prints how many times B is A ("12.5x"); units ns, us, ms, s.
bench_ratio() {
    awk -v a="$1" -v b="$2" 'function ns(v,   f) {
            split(v, f, " ")
            return f[1] * (f[2] == "s" ? 1e9 : f[2] == "ms" ? 1e6 : f[2] == "us" ? 1e3 : 1)
        }
        BEGIN { printf "%.1fx", ns(b) / ns(a) }'
}

# bench_table FILE prints the collected figures as a table: one row per measure in the order
# they came, one column per platform.
bench_table() {
    awk -F '\t' '
        !($1 in seen) { seen[$1] = 1; order[++rows] = $1 }
        { cell[$1, $2] = $3 }
        END {
            print "| what | Linux (Qt 6, X11) | Windows build under Wine |"
            print "|---|---|---|"
            for (i = 1; i <= rows; ++i)
                printf "| %s | %s | %s |\n", order[i], cell[order[i], "Linux"],
                    cell[order[i], "Windows (Wine)"]
        }' "$1"
}
