#!/usr/bin/env bash
# The README's first command as a new user on a machine without a display meets it: a fresh
# clone of this tree's HEAD, DISPLAY unset, scripts/start.sh. It must build the program with
# nothing beyond what "scripts/install-deps.sh run" installs (the app preset, no test build
# and no GoogleTest), run it on its private X server and end by itself with the screenshots.
# Usage: tests/start_e2e.sh [SECONDS]   (the start command's time limit, 900 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. tests/lib/common.sh

work=$(mktemp -d)
clone=$work/pastrel
left_running() { pgrep -f -- "$clone/" || true; }
cleanup() {
    # Whatever the start command left running from the clone goes with it.
    local p
    for p in $(left_running); do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

git clone -q --no-checkout "$root" "$clone"
git -C "$clone" checkout -q --detach "$(git -C "$root" rev-parse HEAD)"

status=0
(cd "$clone" && env -u DISPLAY -u WAYLAND_DISPLAY timeout "${1:-900}" scripts/start.sh) \
    >"$work/start.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 20 "$work/start.log"
fi
shots=$clone/build/app/start-screenshots

check "the start command ends by itself and succeeds (exit status $status)" test "$status" -eq 0
check "it builds the program without the test build" \
    test -x "$clone/build/app/src/platform/qt/pastrel"
check "and never configures the build that needs GoogleTest" test ! -e "$clone/build/linux"
check "the app build does not look for GoogleTest" \
    bash -c "! grep -qi -e gtest -e googletest '$clone/build/app/CMakeCache.txt'"
# Each picture comes from the running program: the menu, the five tabs, the About box and the
# picker, each a real image of some size.
pictures_ok() {
    local f size
    for f in popup settings-items-caption settings-items-text settings-settings settings-date \
        settings-keyboard about picker; do
        size=$(identify -format '%w %h' "$shots/$f.png" 2>/dev/null) ||
            { echo "no $f.png"; return 1; }
        # shellcheck disable=SC2086
        set -- $size
        [ "$1" -ge 100 ] && [ "$2" -ge 100 ] || { echo "$f.png is $size"; return 1; }
    done
}
check "it took the screenshots of the running program" pictures_ok
check "and says where they are" grep -q "start-screenshots" "$work/start.log"
check "nothing it started is left running" test -z "$(left_running)"
check_summary
