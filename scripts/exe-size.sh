#!/usr/bin/env bash
# Prints the size of the release exe of each Windows build, static and stripped as it ships,
# and fails when one is larger than 500,000 bytes, which is within 500 KB whether a KB is
# 1,000 or 1,024 bytes. It measures the builds that exist: scripts/test-windows.sh and
# bench/win32_size.sh build them first.
#   scripts/exe-size.sh [PRESET...]       win32 and win64 by default
set -euo pipefail
cd "$(dirname "$0")/.."
limit=500000
presets=("$@")
[ $# -eq 0 ] && presets=(win32 win64)
status=0
for preset in "${presets[@]}"; do
    exe="build/$preset/pastrel.exe"
    if [ ! -f "$exe" ]; then
        echo "$preset: $exe is missing; build it with: cmake --build build/$preset" >&2
        status=1
        continue
    fi
    bytes=$(stat -c %s "$exe")
    verdict="within the $limit bytes"
    if [ "$bytes" -gt "$limit" ]; then
        verdict="OVER the $limit bytes by $((bytes - limit))"
        status=1
    fi
    echo "$preset: pastrel.exe $bytes bytes, $verdict"
done
exit $status
