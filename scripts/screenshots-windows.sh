#!/usr/bin/env bash
# Screenshots of the Windows program under Wine in a private Xvfb display: each of the five
# tabs of the settings window (the first also with a row selected), the popup menu, the
# snippet picker (also narrowed by a search) and the About box, cut to the window, in
# build/screenshots-windows/ (the full screen as well, as *-screen.png).
#   scripts/screenshots-windows.sh [DPI]    DPI of the Wine desktop, 96 when not given; at
#                                           another DPI the folder is screenshots-windows-DPI
set -euo pipefail
cd "$(dirname "$0")/.."

dpi="${1:-96}"
out=build/screenshots-windows
[ "$dpi" != 96 ] && out="$out-$dpi"
cmake --preset win32 >/dev/null
cmake --build build/win32 -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null

. tests/win32/wine_env.sh
trap wine_env_stop EXIT
wine_env_start

rm -rf "$out"
mkdir -p "$out"
probe() { wine build/win32/pastrel_probe.exe "$@" </dev/null; }
reg() { wine reg "$@" </dev/null >/dev/null 2>&1; }

# Without a window manager Wine draws the window frames itself, as Windows would.
reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f
reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
# A store with a few snippets, so the list shows rows.
key='HKCU\Software\Varnock Inc\Pastrel'
reg delete 'HKCU\Software\Varnock Inc' /f || true
for v in Number=2 chk_wav=0 mon=1 ldate=0 sdate=3 chk_typeit=1; do
    reg add "$key" /v "${v%%=*}" /t REG_SZ /d "${v#*=}" /f
done
reg add "$key" /v wavfile /t REG_SZ /d 'c:\windows\ding.wav' /f
i=0
for caption in "Greeting" "Signature" "Home address"; do
    reg add "$key\\$i" /v Caption /t REG_SZ /d "$caption" /f
    reg add "$key\\$i" /v Text /t REG_SZ /d "Text of $caption, as it is typed" /f
    i=$((i + 1))
done

shoot() {  # name rectangle
    import -window root "$out/$1-screen.png"
    convert "$out/$1-screen.png" -crop "$2" +repage "$out/$1.png"
    echo "$out/$1.png"
}

probe start
if popup="$(probe popup | tr -d '\r')"; then
    sleep 0.5
    shoot popup "$popup"
    probe close-popup || true
fi
rect="$(probe settings | tr -d '\r')"
sleep 0.5
names=(items-caption items-text settings date keyboard)
for t in 0 1 2 3 4; do
    probe tab "$t"
    sleep 0.5
    shoot "tab$((t + 1))-${names[$t]}" "$rect"
done
probe tab 0
probe select-row
sleep 0.5
shoot tab1-items-caption-row-selected "$rect"
probe tab 1
sleep 0.5
shoot tab2-items-text-row-selected "$rect"
# The picker opens at the pointer, here beside the settings window.
xdotool mousemove 700 120
if picker="$(probe picker | tr -d '\r')"; then
    sleep 0.5
    shoot picker "$picker"
    probe close-picker || true
fi
if picker="$(probe picker ad | tr -d '\r')"; then
    sleep 0.5
    shoot picker-search "$picker"
    probe close-picker || true
fi
# The About box opens above the settings window.
if about="$(probe about | tr -d '\r')"; then
    sleep 0.5
    shoot about "$about"
    probe close-about || true
else
    echo "no About box to take" >&2
fi
probe exit || true
# Leave the prefix at the usual DPI for the tests.
reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f
