#!/usr/bin/env bash
# The Windows program's command line under Wine: --version, a wrong command line, and
# --list, --list --json and --export on a seeded registry, their output redirected into
# files, where it is UTF-8.
# Usage: tests/win32/cli_e2e.sh BUILD_DIR   (the Wine prefix of the caller's WINEPREFIX, or
# build/wineprefix with a Wine server of its own)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
. "$here/wine_env.sh"
own_server=""
if [ -z "${WINEPREFIX:-}" ]; then
    wine_prefix "$here/../../build/wineprefix"
    wine_server_start
    own_server=1
fi
# Under LANG=C, Wine strips the high bit of command-line bytes.
export LANG=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -z "$own_server" ] || wineserver -k >/dev/null 2>&1 || true' EXIT
exe=$build/pastrel.exe
probe=$build/pastrel_probe.exe
version=$(sed -n '1s/^pastrel (\([^)]*\)).*/\1/p' "$here/../../packaging/linux/changelog")
key='HKCU\Software\Varnock Inc\Pastrel'

# run NAME ARGS...: pastrel.exe with ARGS, its exit code and both outputs in $work/NAME.*
run() {
    local name=$1 code=0
    shift
    timeout 20 wine "$exe" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || code=$?
    echo "$code" >"$work/$name.code"
}
code_is() { [ "$(cat "$work/$1.code")" = "$2" ]; }
same() { cmp -s "$work/$1" <(printf "$2"); }

run version --version
check "--version exits 0" code_is version 0
check "--version prints the changelog's version" same version.out "Varnock Pastrel $version\n"
run bad --frobnicate
check "a wrong command line exits 2" code_is bad 2
check "and says why on standard error" grep -q "^pastrel: unknown option '--frobnicate'" "$work/bad.err"
check "and prints nothing on standard output" test ! -s "$work/bad.out"

wine "$probe" seed 2 </dev/null >/dev/null
wine reg add "$key\\1" /v Caption /d 'Grüße € 😀' /f </dev/null >/dev/null 2>&1
wine reg add "$key\\1" /v Abbreviation /d ';gr' /f </dev/null >/dev/null 2>&1
run list --list
check "--list exits 0" code_is list 0
check "--list into a file gives the captions and abbreviations in UTF-8" \
    same list.out 'Answer 0\t\nGrüße € 😀\t;gr\n'
run json --list --json
check "--list --json is the snippet file of both" python3 -c '
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
sys.exit(0 if [s["caption"] for s in d["snippets"]] == ["Answer 0", "Grüße € 😀"] else 1)' \
    "$work/json.out"
run export --export "Z:$(printf '%s' "$work/out ü.json" | tr / '\\')"
check "--export exits 0" code_is export 0
check "--export tells the count" grep -q '^2 snippets were exported to Z:' "$work/export.out"
check "--export writes what --list --json prints" cmp -s "$work/out ü.json" "$work/json.out"
wine "$probe" seed 0 </dev/null >/dev/null
check_summary
