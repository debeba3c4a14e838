#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and ASan, UBSan) and runs each for
# FUZZ_SECONDS (10 by default). Findings are written to build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}
out=build/fuzz
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DPASTREL_TESTS=OFF -DPASTREL_FUZZ=ON >/dev/null
cmake --build "$out" -j"$(nproc)" >/dev/null
mkdir -p "$out/findings"
for t in fuzz_text fuzz_clipboard fuzz_dump fuzz_snippet_file; do
    mkdir -p "$out/corpus/$t"
    echo "=== $t for ${seconds}s"
    "$out/tests/fuzz/$t" -max_total_time="$seconds" -max_len=4096 \
        -artifact_prefix="$out/findings/$t-" "$out/corpus/$t" 2>&1 | tail -n 2
done
