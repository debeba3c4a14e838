/* What the small X clients of the benchmarks share: a clock in milliseconds, and a display
 * connection that hears of every window mapped on the root and ignores the errors of windows
 * that went away while being looked at. */
#pragma once

#include <X11/Xlib.h>
#include <time.h>

static int ignore_error(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

/* The display of $DISPLAY with the root's substructure events selected; NULL without one. */
static Display* open_watching_root(void) {
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return NULL;
    XSetErrorHandler(ignore_error);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    return d;
}
