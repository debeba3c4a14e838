#!/usr/bin/env bash
# Lists the include edges between the folders of src/ (a file in src/tray that includes
# "state/program.h" makes the edge tray -> state, with the number of such includes), and
# fails when the folders include each other in a loop, naming the folders of the loop.
# The backends count as one folder, platform.
#   scripts/include-edges.sh
set -euo pipefail
cd "$(dirname "$0")/.."
edges=$(
    find src -name '*.h' -o -name '*.cpp' | while read -r file; do
        from=${file#src/}
        from=${from%%/*}
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
            while read -r included; do
                to=${included%%/*}
                [ "$to" != "$included" ] && [ "$to" != "$from" ] && [ -e "src/$included" ] &&
                    echo "$from $to"
            done
    done | sort | uniq -c | awk '{print $2, "->", $3, "(" $1 ")"}'
)
echo "$edges"
# tsort finds a loop when there is one and names its members on standard error.
if ! loops=$(echo "$edges" | awk '{print $1, $3}' | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
    echo "FAILED: the folders of src/ include each other in a loop:" >&2
    echo "$loops" | grep -v 'input contains a loop' | sed 's/^tsort: /  /' >&2
    exit 1
fi
echo "no loop between the folders of src/"
