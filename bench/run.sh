#!/usr/bin/env bash
# Builds and runs the core benchmarks: store reads and popup builds against a naive store
# that reopens its file for every value. Prints medians of several runs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPASTREL_BENCH=ON \
    -DPASTREL_TESTS=OFF >/dev/null
cmake --build build/bench -j"$(nproc)" >/dev/null
build/bench/bench/pastrel_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>/dev/null | grep -E "^Benchmark|_median"
if [ "${1:-}" = all ]; then bench/typing.sh && bench/idle.sh; fi  # run.sh all: the X11 ones too
