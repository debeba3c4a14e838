#!/usr/bin/env bash
# Import of a large snippet file into the Linux program: from Return in the file dialog to
# the closing message on the screen, each run on a fresh store with one snippet, medians of
# the runs; the settings list is read back from the store afterwards.
# Usage: bench/qt_import.sh [SNIPPETS] [RUNS]   (a private Xvfb with trayer when there is none)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/table.sh
count=${1:-100000}
runs=${2:-3}
. tests/qt/x-session.sh

x_script_start
ensure_program
pastrel=$(readlink -f "$pastrel_program")
with_display
ensure_window_manager
start_tray_host
export LC_ALL=C.UTF-8

file=$work/snippets.json
python3 - "$count" "$file" <<'EOF'
import json, sys
n, path = int(sys.argv[1]), sys.argv[2]
snippets = [{"caption": "Snippet %d" % i, "text": "The text of snippet %d" % i}
            for i in range(n)]
with open(path, "w") as f:
    json.dump({"format": "pastrel-snippets", "version": 1, "snippets": snippets}, f)
EOF
echo "file: $count snippets, $(stat -c %s "$file") bytes (display $DISPLAY)"

box_open() { xdotool search --onlyvisible --name '^Varnock Pastrel$' >/dev/null 2>&1; }
settings_window() { xdotool search --onlyvisible --name '^Pastrel Setting Screen$' | head -1; }
now_ms() { date +%s%3N; }
times=()
for i in $(seq "$runs"); do
    private_config "$work/run$i"
    seed_store --item "Mine" "my own" mon=0 chk_typeit=0
    "$pastrel" >"$work/pastrel$i.log" 2>&1 &
    app=$!
    x_wait icon_docked
    sleep 0.5
    xdotool mousemove --window "$(icon_window)" 10 10 click 3
    x_wait settings_window
    settings=$(settings_window)
    xdotool windowactivate --sync "$settings" 2>/dev/null || true
    xdotool mousemove --window "$settings" 322 20 click 1  # the Keyboard tab
    sleep 0.3
    xdotool mousemove --window "$settings" 140 313 click 1  # Import...
    x_wait box_open
    sleep 0.3
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Varnock Pastrel$' |
        head -1)" 2>/dev/null || true
    xdotool type --delay 5 "$file"
    while box_open; do  # the file dialog closes on Return
        start=$(now_ms)
        xdotool key Return
        sleep 0.05
    done
    wait_for 1200 box_open  # up to a minute
    end=$(now_ms)
    stored=$(sqlite3 "$db" "select count(*) from vals where name='Caption' and value<>''")
    times+=("$((end - start))")
    echo "run $i: $((end - start)) ms to the closing message, $stored captions stored"
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=""
done
ms=$(median "${times[@]}")
echo "median: $ms ms"
bench_row "import of $count snippets ($(($(stat -c %s "$file") / 1000000)) MB), Return in the file dialog to the closing message" \
    Linux "$(awk -v m="$ms" 'BEGIN {printf "%.2f s", m / 1000}')"
