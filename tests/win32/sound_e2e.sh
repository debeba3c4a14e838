#!/usr/bin/env bash
# The Windows program's sound under Wine, heard on a PulseAudio sink that plays into
# nothing: Play plays a file whose name has characters outside the ANSI code page, and
# Cancel, which hides the window, leaves the sound playing.
# Usage: tests/win32/sound_e2e.sh PRESET   (run from the top folder, after the build)
set -euo pipefail
preset=${1:-win32}
. tests/win32/wine_env.sh
. tests/sound-session.sh

work=$(mktemp -d)
pids=()
cleanup() {
    wine_env_stop
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
# The sound server comes first: Wine's processes find it through XDG_RUNTIME_DIR.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
start_sound_server
if [ "$pulse" != 1 ]; then
    echo "sound e2e: no PulseAudio here, nothing checked"
    exit 0
fi
wine_env_start
probe="build/$preset/pastrel_probe.exe"
exe="build/$preset/pastrel.exe"

playing() { [ "$(sound_streams)" -ge 1 ]; }
silent() { [ "$(sound_streams)" -eq 0 ]; }

mkdir -p "$work/snd dir"
make_wav "$work/snd dir/dïng ♪.wav" 4
wav="Z:$(printf '%s' "$work/snd dir/dïng ♪.wav" | tr / '\\')"
key='HKCU\Software\Varnock Inc\Pastrel'
wine "$probe" seed 1 chk_wav=1 </dev/null >/dev/null
wine reg add "$key" /v wavfile /d "$wav" /f </dev/null >/dev/null 2>&1
check "the program starts with its icon" wine "$probe" start </dev/null
wine "$probe" settings </dev/null >/dev/null
wine "$probe" tab 2 </dev/null
check "nothing plays before Play" silent
wine "$probe" press "Play Wav File" </dev/null
check "Play plays a file named 'dïng ♪.wav'" wait_for 100 playing
wine "$probe" press Cancel </dev/null
sleep 0.5
check "the sound goes on after Cancel hid the window" playing
wine "$probe" exit </dev/null >/dev/null || true

# What the system's own call does with the same name: under Wine it opens the file through
# the ANSI code page and plays nothing, which is why the program reads the file itself.
wait_for 100 silent || true
wine "build/$preset/pastrel_system_sound.exe" "$wav" </dev/null >"$work/system.txt" 2>&1 &
system=$!
sleep 0.7
heard=$(sound_streams)
wait "$system" || true
echo "     the system's sndPlaySoundW with that name: $(cat "$work/system.txt"), $heard sound(s) heard"

echo "sound e2e ($preset)"
check_summary
