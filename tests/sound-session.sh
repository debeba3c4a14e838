# Sourced by the scripts that check the programs' sounds (Linux and Wine alike): a PulseAudio
# server with a sink that plays into nothing, and ways to see what it plays.
#   start_sound_server   starts it for $XDG_RUNTIME_DIR, adds its pid to $pids and sets
#                        $pulse to 1 when it answers (0 where PulseAudio is missing)
#   make_wav FILE SECONDS
#   loudness SECONDS     the loudest sample the sink plays meanwhile
#   sound_streams        how many sounds are playing into the sink now
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

start_sound_server() {
    pulse=0
    command -v pulseaudio >/dev/null && command -v parec >/dev/null || return 0
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --load=module-null-sink \
        --load=module-native-protocol-unix >/dev/null 2>&1 &
    pids+=($!)
    if wait_for 200 pactl info; then pulse=1; fi
}

# A 16-bit mono 8 kHz square wave.
make_wav() {  # make_wav FILE SECONDS
    local file=$1 secs=$2 rate=8000 period
    local bytes=$((rate * secs * 2))
    le32() {
        local v=$1
        printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $(((v >> 8) & 255)))"
        printf "\\x$(printf %02x $(((v >> 16) & 255)))\\x$(printf %02x $(((v >> 24) & 255)))"
    }
    {
        printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16
        printf '\x01\x00\x01\x00'; le32 $rate; le32 $((rate * 2)); printf '\x02\x00\x10\x00'
        printf 'data'; le32 $bytes
        for ((period = 0; period < rate * secs / 8; period++)); do
            printf '\x00\x40\x00\x40\x00\x40\x00\x40\x00\xc0\x00\xc0\x00\xc0\x00\xc0'
        done
    } >"$file"
}

loudness() {  # loudness SECONDS
    timeout "$1" parec -d null.monitor --raw --format=s16le --channels=1 --rate=8000 \
        --latency-msec=20 2>/dev/null | od -An -td2 -v |
        awk '{for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v }} END {print m + 0}'
}

sound_streams() { pactl list short sink-inputs 2>/dev/null | wc -l; }
