#!/usr/bin/env bash
# The real Linux program's command line: --help, --version and a wrong command line answer at
# once with and without a display, and --list, --list --json and --export read a seeded store
# without changing it (or making one where there is none).
# Usage: cli_e2e.sh PATH_TO_PASTREL   (needs $DISPLAY)
set -euo pipefail
. "$(dirname "$0")/x-session.sh"

pastrel=$(readlink -f "$1")
: "${DISPLAY:?cli_e2e.sh needs an X display}"
export LC_ALL=C.UTF-8
x_script_start
private_config "$work"
changelog=$(dirname "$0")/../../packaging/linux/changelog
version=$(sed -n '1s/^pastrel (\([^)]*\)).*/\1/p' "$changelog")

# run NAME ARGS...: the program with ARGS, its exit code, standard output and standard error
# in $work/NAME.{code,out,err}; a start that does not end soon counts as a failure (124).
run() {
    local name=$1
    shift
    local code=0
    timeout 10 "$pastrel" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || code=$?
    echo "$code" >"$work/$name.code"
}
code_is() { [ "$(cat "$work/$1.code")" = "$2" ]; }
empty() { [ ! -s "$work/$1" ]; }
starts() { head -c "${#2}" "$work/$1" | cmp -s - <(printf '%s' "$2"); }

# ARGS | exit code | what standard output starts with | what standard error starts with
cases=(
    "--help|0|Usage: pastrel [COMMAND]|"
    "--version|0|Varnock Pastrel $version|"
    "--frobnicate|2||pastrel: unknown option '--frobnicate'"
    "--deliver|2||pastrel: '--deliver' needs a NAME"
    "--list extra|2||pastrel: unexpected argument 'extra'"
    "--quit|1||pastrel: Pastrel is not running"
)
for display in "$DISPLAY" ""; do
    where=${display:+with a display}
    where=${where:-without a display}
    for c in "${cases[@]}"; do
        IFS='|' read -r args code out err <<<"$c"
        # shellcheck disable=SC2086
        DISPLAY=$display WAYLAND_DISPLAY= run case $args
        check "pastrel $args $where exits $code" code_is case "$code"
        if [ -n "$out" ]; then
            check "pastrel $args $where prints '$out'" starts case.out "$out"
        else
            check "pastrel $args $where prints nothing on standard output" empty case.out
        fi
        if [ -n "$err" ]; then
            check "pastrel $args $where tells why on standard error" starts case.err "$err"
        else
            check "pastrel $args $where prints nothing on standard error" empty case.err
        fi
    done
done
DISPLAY= run version --version
check "--version prints the changelog's version and nothing else" cmp -s "$work/version.out" \
    <(printf 'Varnock Pastrel %s\n' "$version")
DISPLAY= run help --help
for o in --picker --menu --settings --deliver --list --json --add --text --export --import \
    --quit --help --version; do
    check "--help names $o" grep -q -- "$o" "$work/help.out"
done

# Without a store there is nothing to list, and none is made.
DISPLAY= run none --list
check "--list without a store lists nothing and exits 0" bash -c \
    "[ \"\$(cat '$work/none.code')\" = 0 ] && [ ! -s '$work/none.out' ]"
check "--list made no store" test ! -e "$XDG_CONFIG_HOME/Varnock Inc"

seed_store --item Signature 'Kind regards,\r\nAlex' --abbrev ';sig' --item - - \
    --item 'Grüße 😀' '€ ß' --item 'Quote "x"' 'a\tb'
before=$(sqlite3 "$db" .dump)
DISPLAY= run list --list
check "--list exits 0" code_is list 0
check "--list prints caption, tab, abbreviation in menu order" cmp -s "$work/list.out" \
    <(printf 'Signature\t;sig\n-\t\nGrüße 😀\t\nQuote "x"\t\n')
DISPLAY= run json --list --json
check "--list --json exits 0" code_is json 0
check "--list --json is a snippet file of the four snippets" python3 -c '
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
got = [(s["caption"], s["text"], s.get("abbreviation", "")) for s in d["snippets"]]
want = [("Signature", "Kind regards,\r\nAlex", ";sig"), ("-", "-", ""),
        ("Grüße 😀", "€ ß", ""), ("Quote \"x\"", "a\tb", "")]
sys.exit(0 if d["format"] == "pastrel-snippets" and got == want else 1)' "$work/json.out"
DISPLAY= run export --export "$work/backup ü.json"
check "--export exits 0" code_is export 0
check "--export tells the count as the Export button does" cmp -s "$work/export.out" \
    <(printf '4 snippets were exported to %s.\n' "$work/backup ü.json")
check "--export writes what --list --json prints" cmp -s "$work/backup ü.json" "$work/json.out"
DISPLAY= run denied --export "$work/no folder/x.json"
check "--export into a missing folder exits 1" code_is denied 1
check "--export into a missing folder says so" starts denied.err \
    "Pastrel could not write the snippet file $work/no folder/x.json: "
check "the reads left the store as it was" test "$(sqlite3 "$db" .dump)" = "$before"

check_summary
