#!/usr/bin/env bash
# The clipboard and desktop contract on the Qt backend (tests/platform_contract.h), on the
# display of the run with a window manager, as the program meets them on a desktop.
#   contract_e2e.sh PASTREL    PASTREL: the program, beside whose build the test lies
set -euo pipefail
. "$(dirname "$0")/x-session.sh"
: "${DISPLAY:?$(basename "$0") needs an X display}"
tests=$(dirname "$(readlink -f "$1")")/../../../tests/qt/pastrel_qt_contract_tests
export LC_ALL=C.UTF-8
x_script_start
private_config "$work"
ensure_window_manager
"$tests"
