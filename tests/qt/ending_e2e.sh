#!/usr/bin/env bash
# The real Linux program and the keyboard it shares with other programs: the spare keycodes
# it binds for characters the layout lacks go back as soon as the window has read them, one
# stays free for other programs' typing, and none stays bound when the program is ended by
# a signal (SIGTERM, SIGINT, SIGHUP: as Exit, with typing under way, a message box open or
# the hotkey grabbed) or killed (the next start gives them back).
# Usage: ending_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

e2e_script_start "$@"

russian="Съешь же ещё этих мягких французских булок, да выпей чаю"
latin="The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs."
long_russian=$(for _ in $(seq 20); do printf '%s ' "$russian"; done)

ensure_window_manager
start_tray_host
spares_back() { [ "$("$helper" free-keycodes)" = "$free_at_start" ]; }

printf '%s' "$latin" >"$work/latin.txt"
printf '%s' "$long_russian" >"$work/long.txt"
seed_store --item-file Latin "$work/latin.txt" --item-file Long "$work/long.txt" --item Few xyz \
    mon=0 chk_wav=0 chk_typeit=1
# A job in the background of a script starts with SIGINT ignored, and a program keeps a
# signal ignored that it was started with (as after nohup): every signal is reset first.
start_app() {
    env --default-signal "$pastrel" >>"$work/pastrel.log" 2>&1 &
    app=$!
    x_wait icon_docked
}

holds() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
has_text() { [ -s "$1" ]; }
# ends_with SIGNAL STATUS: the program ends after SIGNAL with STATUS
ends_with() {
    local status=0
    kill "-$1" "$app"
    timeout 10 tail --pid="$app" -f /dev/null || kill -KILL "$app"
    wait "$app" 2>/dev/null || status=$?
    app=""
    [ "$status" = "$2" ] || { echo "     exit status $status after SIG$1"; return 1; }
}

# Three keycodes free, fewer than the Latin letters need on a Russian layout: the program
# binds them in turns, leaves one free, and gives them all back once the text is read.
setxkbmap ru
"$helper" fill-spares 3
free_few=$("$helper" free-keycodes)
start_app
choose 0 "$work/latin.txt.out"
check "a Latin pangram arrives exactly on the ru layout with three keycodes free" \
    x_wait holds "$work/latin.txt.out" "$latin"
# Three letters the layout lacks, as many as there are free keycodes.
choose 2 "$work/few.txt"
check "three Latin letters arrive exactly" x_wait holds "$work/few.txt" xyz
check "another program types a letter the layout lacks right after them" xdotool key udiaeresis
# A bound spare waits for nothing but the window's reading: two seconds are far more. (The
# key of xdotool may free one of those that were filled.)
spares_few() { [ "$("$helper" free-keycodes)" -ge "$free_few" ]; }
check "the spare keycodes are back within two seconds" wait_for 40 spares_few
check "SIGTERM ends it as Exit" ends_with TERM 0
setxkbmap us
free_at_start=$("$helper" free-keycodes)

# A signal while the program types a long text with spare keycodes.
for signal in TERM INT HUP; do
    start_app
    choose 1 "$work/long-$signal.txt"
    x_wait has_text "$work/long-$signal.txt"
    check "SIG$signal during typing ends the program as Exit" ends_with "$signal" 0
    check "no spare keycode is left bound after SIG$signal" spares_back
done

# Killed during typing: the spares stay bound until the next start gives them back.
start_app
choose 1 "$work/long-kill.txt"
x_wait has_text "$work/long-kill.txt"
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=""
spares_bound() { ! spares_back; }
check "a kill during typing leaves spare keycodes bound" spares_bound
start_app
check "the next start gives them back" x_wait spares_back
check "SIGTERM with the hotkey grabbed ends it cleanly" ends_with TERM 0

# A message box open: the store's folder is a plain file, so the start says so.
mv "$XDG_CONFIG_HOME/Varnock Inc" "$work/store-folder"
echo "not a folder" >"$XDG_CONFIG_HOME/Varnock Inc"
env --default-signal "$pastrel" >>"$work/pastrel.log" 2>&1 &
app=$!
check "the message about the store comes up" \
    x_wait xdotool search --onlyvisible --name '^Varnock Pastrel$'
check "SIGTERM with a message box open ends the program cleanly" ends_with TERM 0
rm "$XDG_CONFIG_HOME/Varnock Inc"
mv "$work/store-folder" "$XDG_CONFIG_HOME/Varnock Inc"

if ! check_summary; then
    echo "the program's output:"
    cat "$work/pastrel.log"
    exit 1
fi
