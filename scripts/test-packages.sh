#!/usr/bin/env bash
# Builds the packages and checks them as a user would meet them: the .deb installs (into a
# throwaway root, never into this system) with its changelog and AppStream description, and
# the installed program docks in a tray under Xvfb; the Windows installer installs silently
# under Wine, the installed exe starts and writes its first-run settings, an uninstall ends a
# running Pastrel and removes every file, says so when one cannot be removed, and keeps the
# snippets unless /REMOVEDATA is given. Last, the README's first command on a fresh clone
# without a display (tests/start_e2e.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. tests/qt/x-session.sh
. tests/win32/wine_env.sh
out=$root/build/packages
work=$root/build/package-test

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" rm -rf "$work"
mkdir -p "$work"

pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
    stop_display
}
trap cleanup EXIT

# The desktop entries that Wine's menu builder wrote into the real home for the Start menu
# links of an installer run here, when it was still on for these tests: the Pastrel entries
# of a package-test prefix (of any checkout) go, with their menu files and icons.
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
remove_wine_menu_leftovers() {
    local dir=$data_home/applications/wine/Programs/Pastrel entry name icon
    for entry in "$dir/Pastrel.desktop" "$dir/Uninstall Pastrel.desktop"; do
        [ -f "$entry" ] || continue
        grep -q '^Exec=env WINEPREFIX="[^"]*/build/package-test/wineprefix" ' "$entry" || continue
        name=$(basename "$entry" .desktop)
        icon=$(sed -n 's/^Icon=//p' "$entry")
        [ -n "$icon" ] && rm -f "$data_home"/icons/hicolor/*/apps/"$icon".png
        rm -f "$entry" "$config_home/menus/applications-merged/wine-Programs-Pastrel-$name.menu"
        echo "removed Wine's menu entry $entry of an earlier run"
    done
    if rmdir "$dir" 2>/dev/null; then
        rm -f "$data_home/desktop-directories/wine-Programs-Pastrel.directory"
    fi
}
# The desktop entries in the home that start something in the Wine prefix DIR.
wine_menu_entries() {  # wine_menu_entries DIR
    grep -rlF -- "WINEPREFIX=\"$1\"" "$data_home/applications" 2>/dev/null || true
}
remove_wine_menu_leftovers

package_status=0
scripts/package.sh || package_status=$?
check "the packages build, and lintian finds no error in the .deb" test "$package_status" -eq 0

# A private display with a tray host.
unset DISPLAY WAYLAND_DISPLAY
with_display
if ! xdpyinfo >/dev/null 2>&1; then
    echo "FAIL no private X display (Xvfb)"
    exit 1
fi
if ! start_tray_host; then
    echo "FAIL the tray host (trayer) did not start on $DISPLAY"
    exit 1
fi

echo "=== the Debian package"
deb=$(ls "$out"/pastrel_*.deb)
version=$(dpkg-deb -f "$deb" Version)
# dpkg installs it into a root of the run's own with a package database of its own: the
# system's packages stay as they are, and two runs on one machine never meet. The libraries
# are the system's; apt's solver checks them without installing anything.
debroot=$work/debroot
mkdir -p "$debroot/var/lib/dpkg/info" "$debroot/var/lib/dpkg/updates"
: >"$debroot/var/lib/dpkg/status"
deb_dpkg() {
    "${sudo_cmd[@]}" dpkg --root="$debroot" --log="$work/dpkg.log" "$@" >>"$work/dpkg.out" 2>&1 ||
        { tail -n 20 "$work/dpkg.out"; return 1; }
}
dependencies_met() {
    local plan
    plan=$(apt-get -s -q install "$deb" 2>&1) || { echo "$plan" | tail -n 5; return 1; }
    ! echo "$plan" | grep '^Inst ' | grep -v '^Inst pastrel '
}
check "the package's dependencies are met on this system" dependencies_met
check "the package installs" deb_dpkg --force-depends -i "$deb"
check "with the program" test -x "$debroot/usr/bin/pastrel"
check "its menu entry" test -f "$debroot/usr/share/applications/pastrel.desktop"
check "and its icon" test -f "$debroot/usr/share/icons/hicolor/32x32/apps/pastrel.png"
check "its menu entry offers the picker and the settings" \
    grep -qx 'Actions=picker;settings;' "$debroot/usr/share/applications/pastrel.desktop"
manual=$debroot/usr/share/man/man1/pastrel.1.gz
check "its manual page" test -f "$manual"
if command -v man >/dev/null; then
    check "which man reads without a warning" \
        test -z "$(man --warnings -l "$manual" 2>&1 >/dev/null)"
    check "and which names every command of --help" bash -c '
        page=$(man -l "$1" 2>/dev/null)
        for o in $("$2" --help | grep -o -- "--[a-z]*" | sort -u); do
            grep -q -- "$o" <<<"$page" || { echo "missing $o"; exit 1; }
        done' _ "$manual" "$debroot/usr/bin/pastrel"
fi
if command -v desktop-file-validate >/dev/null; then
    check "the menu entry is valid" \
        desktop-file-validate "$debroot/usr/share/applications/pastrel.desktop"
fi
changelog_version() {
    zcat "$debroot/usr/share/doc/pastrel/changelog.gz" >"$work/changelog" &&
        dpkg-parsechangelog -l "$work/changelog" -S Version
}
check "its changelog, in Debian's format, is of this version ($version)" \
    test "$(changelog_version 2>/dev/null)" = "$version"
metainfo=$debroot/usr/share/metainfo/com.varnock.pastrel.metainfo.xml
check "its AppStream description is valid" appstreamcli validate --no-net "$metainfo"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' \
    "$metainfo" 2>/dev/null || true)
check "names the package's menu entry" test -f "$debroot/usr/share/applications/${launchable:-none}"
check "and this version as its newest release" \
    grep -q "<release version=\"$version\"" "$metainfo"
private_config "$work"
"$debroot/usr/bin/pastrel" >/dev/null 2>&1 &
app=$!
pids+=($app)
check "the installed program docks its icon" wait_for 200 icon_docked
check "and writes its first-run settings" wait_for 200 test -f "$db"
# A delivery with the sound on loads the sound player from where the package put it.
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
{ printf 'RIFF\x2c\x1f\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00'
  printf '\x80\x3e\x00\x00\x02\x00\x10\x00data\x08\x1f\x00\x00'
  head -c 7944 /dev/zero; } >"$work/quiet.wav"
seed_store --item Signature Regards chk_wav=1 "wavfile=$work/quiet.wav" || true
"$debroot/usr/bin/pastrel" >/dev/null 2>&1 &
app=$!
pids+=($app)
wait_for 200 icon_docked || true
sleep 0.5
xdotool mousemove --window "$(icon_window)" 10 10 click 1 || true
sleep 0.5
xdotool key Down Down Down Down Down Down Return || true
check "the installed program loads its sound player" \
    wait_for 200 grep -q "$debroot/usr/lib/pastrel/modules/pastrel-sound.so" "/proc/$app/maps"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
check "the package removes cleanly" deb_dpkg -r pastrel
check "and leaves no file behind" test -z "$(find "$debroot/usr" -type f 2>/dev/null)"
unset XDG_CONFIG_HOME XDG_RUNTIME_DIR

echo "=== the Windows installer"
wine_prefix "$work/wineprefix"
wine_server_start
reg_has() {  # reg_has KEY VALUE
    wine reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' | grep -q "$2"
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pastrel'
key_exists() { wine reg query "$1" </dev/null >/dev/null 2>&1; }
key_gone() { ! key_exists "$1"; }
programs=$(wine cmd /c echo %LOCALAPPDATA% </dev/null 2>/dev/null | tr -d '\r')\\Programs\\Pastrel
installed=$(winepath -u "$programs\\pastrel.exe" 2>/dev/null)
folder=$(dirname "$installed")
wine "$out/pastrel-2.00-setup.exe" /S </dev/null >/dev/null 2>&1
check "the installer installs the exe for the user" test -f "$installed"
check "with a Start menu entry" test -f "$(winepath -u "$(wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\Pastrel\\Pastrel.lnk" 2>/dev/null)"
check "which Wine's menu builder leaves out of the desktop menu of $HOME" \
    test -z "$(wine_menu_entries "$WINEPREFIX")"
check "and registers its uninstaller" reg_has "$uninstall_key" UninstallString
check "without a start-with-Windows entry unless chosen" \
    bash -c "! wine reg query 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run' /v Pastrel </dev/null >/dev/null 2>&1"
wine "$installed" </dev/null >/dev/null 2>&1 &
pids+=($!)
check "the installed exe starts and writes its first-run settings" \
    wait_for 200 reg_has 'HKCU\Software\Varnock Inc\Pastrel' Number
wine reg add 'HKCU\Software\Varnock Inc\Pastrel\0' /v Caption /d kept /f </dev/null >/dev/null 2>&1
running=$(wine_process 'Programs/Pastrel/pastrel.exe' || true)
check "and runs" test -n "$running"

# Uninstalled by hand while it runs: after the first page the uninstaller asks whether to
# quit Pastrel, and Cancel keeps everything.
uninstaller=$(winepath -u "$programs\\uninstall.exe" 2>/dev/null)
uninstall_windows() { xdotool search --onlyvisible --name '^Varnock Pastrel 2.0 Uninstall' || true; }
uninstall_shown() { [ -n "$(uninstall_windows)" ]; }
asked() { [ "$(uninstall_windows | wc -l)" -ge 2 ]; }
press() {  # press WINDOW KEY
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.3
    xdotool key "$2"
}
wine "$uninstaller" </dev/null >/dev/null 2>&1 &
wait_for 200 uninstall_shown || true
first=$(uninstall_windows | head -1)
press "$first" Return
check "an uninstall by hand while Pastrel runs asks first" wait_for 200 asked
press "$(uninstall_windows | grep -vx "$first" | head -1)" Escape
sleep 1
check "and Cancel keeps Pastrel running" running "${running:-0}"
check "with its files" test -f "$installed" -a -f "$folder/uninstall.exe"
# The uninstaller runs from a copy of itself, which shows that it stopped.
for p in $(wine_process 'Au_.exe' || true); do kill "$p" 2>/dev/null || true; done

# Uninstalled silently while it runs: the uninstall answers OK to that question for the
# user, and the program, asked through its window, ends as through Exit.
wine "$uninstaller" /S </dev/null >/dev/null 2>&1
wait_for 400 test ! -d "$folder" || true
check "a silent uninstall while Pastrel runs ends it" ended "${running:-0}"
check "and removes the program" test ! -f "$installed"
check "with its folder" test ! -d "$folder"
check "and its uninstall entry" key_gone "$uninstall_key"
check "and keeps the snippets" reg_has 'HKCU\Software\Varnock Inc\Pastrel\0' Caption

# A file that another program holds open cannot be removed: the uninstall says so, in its
# exit status when it runs silently in place (_?=), and keeps its entry.
wine "$out/pastrel-2.00-setup.exe" /S </dev/null >/dev/null 2>&1
printf 'cd /d "%%LOCALAPPDATA%%\\Programs\\Pastrel"\r\nping -n 30 127.0.0.1 >nul <pastrel.exe\r\n' \
    >"$WINEPREFIX/drive_c/hold.bat"
wine cmd /c 'C:\hold.bat' </dev/null >/dev/null 2>&1 &
pids+=($!)
wait_for 200 wine_process 'ping -n 30' || true
uninstall_status=0
wine "$uninstaller" /S "_?=$programs" </dev/null >/dev/null 2>&1 || uninstall_status=$?
check "an uninstall that cannot remove a file says so (exit status $uninstall_status)" \
    test "$uninstall_status" -eq 2
check "and leaves that file" test -f "$installed"
check "and the entry to uninstall again" key_exists "$uninstall_key"
holder=$(wine_process 'ping -n 30' || true)
[ -n "$holder" ] && kill "$holder" 2>/dev/null || true
wait_for 200 bash -c "! kill -0 ${holder:-0} 2>/dev/null" || true

wine "$out/pastrel-2.00-setup.exe" /S </dev/null >/dev/null 2>&1
wine "$uninstaller" /S /REMOVEDATA </dev/null >/dev/null 2>&1
wait_for 400 test ! -f "$installed" || true
check "an uninstall asked to remove the data removes it" \
    bash -c "! wine reg query 'HKCU\\Software\\Varnock Inc\\Pastrel' </dev/null >/dev/null 2>&1"
check "Wine's menu builder wrote nothing into the desktop menu of $HOME" \
    test -z "$(wine_menu_entries "$WINEPREFIX")"
wineserver -k 2>/dev/null || true
ls -l "$out"

echo "=== the start command on a fresh clone, without a display"
check "scripts/start.sh builds and runs the program without a display" tests/start_e2e.sh

echo "packages:"
check_summary
