#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for FUZZ_SECONDS (10 by
# default). Findings are written to build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}
out=build/fuzz
mkdir -p "$out/findings"
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -Isrc)
core=(src/forms/error.cpp src/forms/text.cpp)
targets=(fuzz_text)
for t in "${targets[@]}"; do
    extra=()
    [ -f "tests/fuzz/$t.sources" ] && mapfile -t extra < "tests/fuzz/$t.sources"
    clang++ "${flags[@]}" "tests/fuzz/$t.cpp" "${core[@]}" "${extra[@]}" -o "$out/$t" -lsqlite3
    mkdir -p "$out/corpus/$t"
    echo "=== $t for ${seconds}s"
    "$out/$t" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$out/findings/$t-" \
        "$out/corpus/$t" 2>&1 | tail -n 3
done
