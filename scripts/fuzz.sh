#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and ASan, UBSan) and runs each for
# FUZZ_SECONDS (6 by default). A target with a checked-in seed corpus
# (tests/fuzz/corpus/NAME) starts from it, and one with a dictionary (tests/fuzz/NAME.dict)
# uses it; new inputs go to build/fuzz/corpus, never into the checked-in seeds. Findings are
# written to build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-6}
jobs=$(nproc)
((jobs > 8)) && jobs=8
out=build/fuzz
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DPASTREL_TESTS=OFF -DPASTREL_FUZZ=ON >/dev/null
cmake --build "$out" -j"$jobs" >/dev/null
mkdir -p "$out/findings"
for t in fuzz_text fuzz_clipboard fuzz_dump fuzz_snippet_file fuzz_hotkey fuzz_filter \
    fuzz_abbreviation fuzz_request fuzz_fields; do
    name=${t#fuzz_}
    # libFuzzer adds what it finds to the first folder only; the seeds are read alone.
    corpora=("$out/corpus/$t")
    [[ -d tests/fuzz/corpus/$name ]] && corpora+=("tests/fuzz/corpus/$name")
    options=()
    [[ -f tests/fuzz/$name.dict ]] && options+=("-dict=tests/fuzz/$name.dict")
    mkdir -p "$out/corpus/$t"
    echo "=== $t for ${seconds}s"
    "$out/tests/fuzz/$t" -max_total_time="$seconds" -max_len=4096 "${options[@]}" \
        -artifact_prefix="$out/findings/$t-" "${corpora[@]}" 2>&1 |
        grep -E "INITED|DONE|ERROR|SUMMARY|broken|Test unit written"
done
