#!/usr/bin/env bash
# Builds the core on the headless platform and runs its tests natively.
set -euo pipefail
cd "$(dirname "$0")/.."
# The folders of src/ include each other in one direction only.
scripts/include-edges.sh
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake --preset headless -DPASTREL_WERROR=$werror >/dev/null
cmake --build build/headless -j"$(nproc)"
ctest --test-dir build/headless --output-on-failure -j"$(nproc)"

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize -DPASTREL_WERROR=$werror >/dev/null
cmake --build build/sanitize -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j"$(nproc)"
