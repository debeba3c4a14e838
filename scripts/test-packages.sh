#!/usr/bin/env bash
# Builds the packages and checks them as a user would meet them: the .deb installs and the
# installed program docks in a tray under Xvfb; the Windows installer installs silently
# under Wine, the installed exe starts and writes its first-run settings, and a silent
# uninstall keeps the snippets unless /REMOVEDATA is given.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. tests/qt/x-session.sh
. tests/win32/wine_env.sh
scripts/package.sh
out=$root/build/packages
work=$root/build/package-test
rm -rf "$work"
mkdir -p "$work"

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
    "${sudo_cmd[@]}" dpkg -r pastrel >/dev/null 2>&1 || true
    stop_display
}
trap cleanup EXIT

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
if ! "${sudo_cmd[@]}" apt-get install -y -q "$deb" >"$work/apt.log" 2>&1; then
    tail -n 20 "$work/apt.log"
fi
check "the package installs the program" test -x /usr/bin/pastrel
check "with its menu entry" test -f /usr/share/applications/pastrel.desktop
check "and its icon" test -f /usr/share/icons/hicolor/32x32/apps/pastrel.png
if command -v desktop-file-validate >/dev/null; then
    check "the menu entry is valid" desktop-file-validate /usr/share/applications/pastrel.desktop
fi
private_config "$work"
/usr/bin/pastrel >/dev/null 2>&1 &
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
/usr/bin/pastrel >/dev/null 2>&1 &
app=$!
pids+=($app)
wait_for 200 icon_docked || true
sleep 0.5
xdotool mousemove --window "$(icon_window)" 10 10 click 1 || true
sleep 0.5
xdotool key Down Down Down Down Down Down Return || true
check "the installed program loads its sound player" \
    wait_for 200 grep -q /usr/lib/pastrel/modules/pastrel-sound.so "/proc/$app/maps"
kill "$app" 2>/dev/null || true
"${sudo_cmd[@]}" dpkg -r pastrel >/dev/null
check "the package removes cleanly" test ! -e /usr/bin/pastrel
unset XDG_CONFIG_HOME XDG_RUNTIME_DIR

echo "=== the Windows installer"
wine_prefix "$work/wineprefix"
wine_server_start
reg_has() {  # reg_has KEY VALUE
    wine reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' | grep -q "$2"
}
programs=$(wine cmd /c echo %LOCALAPPDATA% </dev/null 2>/dev/null | tr -d '\r')\\Programs\\Pastrel
installed=$(winepath -u "$programs\\pastrel.exe" 2>/dev/null)
wine "$out/pastrel-2.00-setup.exe" /S </dev/null >/dev/null 2>&1
check "the installer installs the exe for the user" test -f "$installed"
check "with a Start menu entry" test -f "$(winepath -u "$(wine cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\Pastrel\\Pastrel.lnk" 2>/dev/null)"
check "and registers its uninstaller" reg_has \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pastrel' UninstallString
check "without a start-with-Windows entry unless chosen" \
    bash -c "! wine reg query 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run' /v Pastrel </dev/null >/dev/null 2>&1"
wine "$installed" </dev/null >/dev/null 2>&1 &
pids+=($!)
check "the installed exe starts and writes its first-run settings" \
    wait_for 200 reg_has 'HKCU\Software\Varnock Inc\Pastrel' Number
wine reg add 'HKCU\Software\Varnock Inc\Pastrel\0' /v Caption /d kept /f </dev/null >/dev/null 2>&1
wine_server_start
uninstaller=$(winepath -u "$programs\\uninstall.exe" 2>/dev/null)
wine "$uninstaller" /S </dev/null >/dev/null 2>&1
wait_for 200 test ! -f "$installed" || true
check "a silent uninstall removes the program" test ! -f "$installed"
check "and keeps the snippets" reg_has 'HKCU\Software\Varnock Inc\Pastrel\0' Caption
wine "$out/pastrel-2.00-setup.exe" /S </dev/null >/dev/null 2>&1
wine "$uninstaller" /S /REMOVEDATA </dev/null >/dev/null 2>&1
wait_for 200 test ! -f "$installed" || true
check "an uninstall asked to remove the data removes it" \
    bash -c "! wine reg query 'HKCU\\Software\\Varnock Inc\\Pastrel' </dev/null >/dev/null 2>&1"
ls -l "$out"

echo "packages:"
check_summary
