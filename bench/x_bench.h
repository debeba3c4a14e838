/* What the small X clients of the benchmarks share: a clock in milliseconds, and a display
 * connection that hears of every window mapped on the root and ignores the errors of windows
 * that went away while being looked at. */
#pragma once

#include <X11/Xlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int ignore_error(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

/* The window is named `want` (its WM_NAME). */
static inline int window_named(Display* d, Window w, const char* want) {
    char* name = NULL;
    int yes = XFetchName(d, w, &name) && name && strcmp(name, want) == 0;
    if (name)
        XFree(name);
    return yes;
}

/* Lets everything the server has sent so far go by, so the next wait sees only what follows. */
static inline void drain_events(Display* d) {
    XSync(d, False);
    while (XPending(d)) {
        XEvent ev;
        XNextEvent(d, &ev);
    }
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

/* Waits up to LIMIT_MS for a map (or unmap, by TYPE) of a window on the root that WANTED
 * accepts; the window, or 0 on a timeout. */
static inline Window wait_root_event(Display* d,
                                     int type,
                                     double limit_ms,
                                     int (*wanted)(Display*, Window)) {
    double start = now_ms();
    while (now_ms() - start < limit_ms) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != type)
                continue;
            Window w = type == MapNotify ? ev.xmap.window : ev.xunmap.window;
            if (wanted(d, w))
                return w;
        }
        usleep(200);
    }
    return 0;
}
