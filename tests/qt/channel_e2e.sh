#!/usr/bin/env bash
# The command line talking to the real Linux program under X with trayer and openbox: a
# command with none running starts it and then does it (--deliver types into the editor in
# front); --add with 100000 characters on standard input, then --list shows it and the menu
# of a real click on the icon has it; --picker opens the picker in front of the editor and
# Enter delivers into it; --export / --import round-trip; a second plain start opens the
# settings window; a client that stalls is dropped in time; a channel of another user is
# refused both ways; --quit ends the program.
# Usage: channel_e2e.sh PATH_TO_PASTREL [SCREENSHOT_DIR]   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"
e2e_script_start "$@"

# A second Unix user for the checks that need one; only root can make one and act as it.
other_user=pastrel-e2e-other
as_root=""
if [ "$(id -u)" = 0 ]; then
    as_root=1
    id -u "$other_user" >/dev/null 2>&1 || useradd --system --no-create-home \
        --shell /usr/sbin/nologin "$other_user"
fi
socket=$XDG_RUNTIME_DIR/pastrel/command

# run NAME ARGS...: the program with ARGS (standard input from $work/NAME.in when it is
# there), its exit code, output and error in $work/NAME.{code,out,err}.
run() {
    local name=$1 code=0 input=/dev/null
    shift
    [ -e "$work/$name.in" ] && input=$work/$name.in
    timeout 30 "$pastrel" "$@" <"$input" >"$work/$name.out" 2>"$work/$name.err" || code=$?
    echo "$code" >"$work/$name.code"
}
code_is() { [ "$(cat "$work/$1.code")" = "$2" ]; }
err_has() { grep -q -- "$2" "$work/$1.err"; }
typed() { cat "$work/typed.txt" 2>/dev/null || true; }
typed_is() { [ "$(typed)" = "$1" ]; }
picker() { xdotool search --onlyvisible --name '^Pastrel$' 2>/dev/null | head -1; }
picker_active() { [ -n "$(picker)" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$(picker)" ]; }
settings_shown() { xdotool search --onlyvisible --name '^Pastrel Setting Screen$' >/dev/null 2>&1; }
settings_hidden() { ! settings_shown; }
clear_target() {
    xdotool windowactivate --sync "$target_window"
    xdotool key ctrl+a BackSpace
    x_wait typed_is ""
}

ensure_window_manager
start_tray_host
# Long texts are pasted rather than typed, so that the long snippet arrives in a moment.
seed_store --item Signature "Kind regards, Alex" --abbrev ';sig' --item "Office address" \
    "1 Main Street, Zürich" --item "Opening hours" "Mo-Fr 8-17" mon=0 chk_typeit=1 chk_paste=1 \
    paste_min=1000

# None running: --quit has nothing to end, --list reads the store.
run none_quit --quit
check "--quit with none running exits 1 and says so" \
    sh -c "[ \"\$(cat '$work/none_quit.code')\" = 1 ] && grep -q 'not running' '$work/none_quit.err'"
run none_list --list
check "--list with none running reads the store" cmp -s "$work/none_list.out" \
    <(printf 'Signature\t;sig\nOffice address\t\nOpening hours\t\n')

fresh_target "$work/typed.txt"
target_window=$(xdotool getactivewindow)
sleep 0.3
# With none running, --deliver starts the program, which then types into the editor in front.
run deliver --deliver ';sig'
check "--deliver with none running starts the program and exits 0" code_is deliver 0
check "the started program's icon docks" x_wait icon_docked
check "--deliver by abbreviation types the snippet into the editor in front" \
    x_wait typed_is "Kind regards, Alex"
check "the channel is a 0600 socket in a 0700 folder" sh -c \
    "[ \"\$(stat -c %a '$socket')\" = 600 ] && [ \"\$(stat -c %a '$XDG_RUNTIME_DIR/pastrel')\" = 700 ]"
clear_target
run deliver_caption --deliver "Opening hours"
check "--deliver by caption types that snippet" x_wait typed_is "Mo-Fr 8-17"
clear_target
run unknown --deliver "opening hours"
check "--deliver of an unknown name exits 1" code_is unknown 1
check "--deliver of an unknown name says so" err_has unknown "no snippet has the caption"
sleep 0.5
check "--deliver of an unknown name types nothing" typed_is ""

# 100000 characters on standard input, in lines.
python3 -c '
import sys
text = "".join("line %d of the long one\n" % i for i in range(5000))[:100000]
sys.stdout.write(text)' >"$work/add.in"
run add --add "Long one"
check "--add exits 0" code_is add 0
run list --list
check "--list shows the added snippet" grep -qx "Long one	" "$work/list.out"
run json --list --json
check "the running program stored the 100000 characters exactly" python3 -c '
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
s = [x for x in d["snippets"] if x["caption"] == "Long one"]
sys.exit(0 if len(s) == 1 and s[0]["text"] == open(sys.argv[2], encoding="utf-8").read() else 1)
' "$work/json.out" "$work/add.in"
# The menu of a real click on the icon has it at once: its fourth snippet pastes it.
clear_target
choose 3 "$work/typed.txt"
target_window=$(xdotool getactivewindow)
check "the menu of a click on the icon delivers the added snippet" \
    x_wait cmp -s "$work/typed.txt" "$work/add.in"
import -window root "$shots/channel-after-add.png"

# --picker while the editor is in front: typing narrows, Enter delivers into the editor.
clear_target
run picker --picker
check "--picker exits 0" code_is picker 0
check "--picker opens the picker in front" x_wait picker_active
xdotool type --delay 30 "hours"
sleep 0.3
xdotool key Return
check "Enter in the picker delivers into the editor" x_wait typed_is "Mo-Fr 8-17"

# --export and --import, both with relative paths, through the running program.
cd "$work"
run export --export backup.json
check "--export exits 0 and tells the count" grep -qx "4 snippets were exported to $work/backup.json." \
    "$work/export.out"
check "--export writes what --list --json prints" cmp -s "$work/backup.json" "$work/json.out"
python3 -c '
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
d["snippets"] = [{"caption": "Imported one", "text": "from the file"}] + d["snippets"]
json.dump(d, open(sys.argv[2], "w", encoding="utf-8"))' backup.json more.json
printf '{"format": "pastrel-snippets", "snippets": [' >broken.json
run import --import more.json
check "--import exits 0 and tells the counts" sh -c \
    "[ \"\$(cat '$work/import.code')\" = 0 ] && grep -q 1 '$work/import.out'"
echo "     $(cat "$work/import.out")"
run broken --import broken.json
check "--import of a damaged file exits 1 and adds nothing" sh -c \
    "[ \"\$(cat '$work/broken.code')\" = 1 ] && [ -s '$work/broken.err' ]"
run list2 --list
check "--list after the round trip has each snippet once, the imported one last" cmp -s \
    "$work/list2.out" <(printf 'Signature\t;sig\nOffice address\t\nOpening hours\t\nLong one\t\nImported one\t\n')
cd - >/dev/null

# A client that stalls halfway through its request holds nobody up, and is answered with a
# refusal after a few seconds.
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall(b"PSRQ")
s.settimeout(10)
start = time.monotonic()
answer = s.recv(100)
sys.stdout.write("%s %.1f" % ("refused" if answer[:4] == b"PSRP" else "other", time.monotonic() - start))
' "$socket" >"$work/stall.out" 2>&1 &
stall=$!
sleep 0.5
run during_stall --list
check "--list is answered while another client stalls" code_is during_stall 0
wait "$stall" || true
echo "     the stalled client: $(cat "$work/stall.out")"
check "the stalled client is answered with a refusal within 4 to 7 seconds" python3 -c '
import sys
word, secs = open(sys.argv[1]).read().split()
sys.exit(0 if word == "refused" and 4 <= float(secs) <= 7 else 1)' "$work/stall.out"

# Another user: a connection from one is closed unanswered, even with the socket opened to
# all; a folder or socket of another user, or one others can open, is never used.
refuse_case() {  # refuse_case NAME REASON: --list with the channel folder $work/NAME
    XDG_RUNTIME_DIR=$work/$1 run "refused-$1" --list
    check "a channel in a folder that $2 is refused with exit 1" code_is "refused-$1" 1
    check "and the reason is told: $2" err_has "refused-$1" "$2"
}
mkdir -p "$work/open/pastrel"
chmod 755 "$work/open/pastrel"
refuse_case open "can be opened by other users"
if [ -n "$as_root" ]; then
    chmod 711 "$work" "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR/pastrel"
    chmod 666 "$socket"
    runuser -u "$other_user" -- python3 -c '
import socket, struct, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
body = bytes([11, 0]) + struct.pack("<III", 0, 0, 0)
s.sendall(b"PSRQ\x01" + struct.pack("<I", len(body)) + body)
s.settimeout(5)
try:
    answer = s.recv(100)
except ConnectionResetError:
    answer = b""
sys.stdout.write("answered" if answer else "closed")' "$socket" >"$work/other.out" 2>&1 || true
    chmod 700 "$work" "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR/pastrel"
    echo "     another user's connection: $(tail -1 "$work/other.out")"
    chmod 600 "$socket"
    check "a --quit from another user is closed unanswered" test "$(cat "$work/other.out")" = closed
    sleep 0.5
    check "the program still runs after it" icon_docked
    mkdir -p "$work/theirs/pastrel" "$work/their-socket/pastrel"
    chmod 700 "$work/theirs/pastrel" "$work/their-socket/pastrel"
    chown "$other_user" "$work/theirs/pastrel"
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
        "$work/their-socket/pastrel/command"
    chmod 600 "$work/their-socket/pastrel/command"
    chown "$other_user" "$work/their-socket/pastrel/command"
    refuse_case theirs "belongs to another user"
    refuse_case their-socket "belongs to another user"
else
    echo "     the checks with a second user need root: left out"
fi

# A second plain start opens the settings window of the one that runs, and ends.
check "the settings window is closed before" settings_hidden
run second
check "a second plain start exits 0" code_is second 0
check "a second plain start opens the settings window" x_wait settings_shown
import -window root "$shots/channel-second-start.png"

run quit --quit
check "--quit exits 0" code_is quit 0
check "--quit ends the program: its icon goes" x_wait icon_gone
check "and its socket goes with it" x_wait test ! -e "$socket"
check_summary
