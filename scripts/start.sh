#!/usr/bin/env bash
# Installs what is needed and builds Pastrel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset headless >/dev/null
cmake --build build/headless -j"$(nproc)"
echo "Built the core; the desktop program is not there yet."
