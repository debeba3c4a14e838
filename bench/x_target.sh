# The start of a benchmark that types into a Qt text window, sourced after
# tests/qt/x-session.sh: the program built, the target window compiled into the run's
# folder, a display with a window manager and a tray host.
# bench_target_session sets `pastrel` (the program's full path); the target window is
# $work/typing_target.
bench_target_session() {
    x_script_start
    ensure_program
    pastrel=$PWD/$pastrel_program
    # shellcheck disable=SC2046
    c++ -std=c++17 -O2 -fPIC -o "$work/typing_target" bench/typing_target.cpp \
        $(pkg-config --cflags --libs Qt6Widgets)
    with_display
    export LC_ALL=C.UTF-8
    ensure_window_manager
    start_tray_host
}
