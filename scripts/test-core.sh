#!/usr/bin/env bash
# Builds the core on the headless platform and runs its tests natively.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake --preset headless -DPASTREL_WERROR=$werror >/dev/null
cmake --build build/headless -j"$(nproc)"
ctest --test-dir build/headless --output-on-failure -j"$(nproc)"
