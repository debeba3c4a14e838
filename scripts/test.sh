#!/usr/bin/env bash
# Installs what is needed, builds every target and runs every test: the core natively,
# the Linux program under Xvfb, and both Windows builds under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

status=0
run() {
    echo "=== $1"
    if ! "$@"; then
        echo "=== FAILED: $1"
        status=1
    fi
}

run scripts/test-core.sh
run scripts/fuzz.sh
[ -x scripts/test-qt.sh ] && run scripts/test-qt.sh
[ -x scripts/test-windows.sh ] && run scripts/test-windows.sh
run scripts/test-packages.sh

if [ $status -eq 0 ]; then
    echo "=== all test suites passed"
fi
exit $status
