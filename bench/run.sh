#!/usr/bin/env bash
# Builds and runs the core benchmarks (store reads and popup builds against a naive store
# that reopens its file for every value, save_all, delete), medians of several runs; with
# "all", also the start-up, memory, typing and idle benchmarks of both desktop programs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPASTREL_BENCH=ON \
    -DPASTREL_TESTS=OFF >/dev/null
cmake --build build/bench -j"$(nproc)" >/dev/null
build/bench/bench/pastrel_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>/dev/null | grep -E "^Benchmark|_median"
# bench/run.sh all: the desktop programs too, on the Linux desktop and under Wine.
if [ "${1:-}" = all ]; then
    bench/qt_startup.sh
    bench/qt_memory.sh
    bench/qt_popup.sh
    bench/typing.sh
    bench/idle.sh
    bench/win32_startup.sh
    bench/win32_store.sh
    bench/win32_popup.sh
    bench/win32_memory.sh
    bench/win32_typing.sh 2000
    bench/win32_idle.sh
fi
