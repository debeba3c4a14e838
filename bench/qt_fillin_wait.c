/* Types an abbreviation (";tk", through XTest) into the window with the focus and reports
 * how long the program takes to show the fill-in window of its snippet: the time from the
 * synthetic press of the space that completes it to the MapNotify of a window named
 * "Ticket" (or of the window manager's frame around it) on the root; then Escape closes it
 * again. One line per abbreviation.
 * Usage: qt_fillin_wait RUNS                                    (exits 1 on a timeout)   */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "x_bench.h"

static int named_ticket(Display* d, Window w) {
    return window_named(d, w, "Ticket");
}

/* The window itself, or the window manager's frame around it. */
static int is_fill_window(Display* d, Window w) {
    if (named_ticket(d, w))
        return 1;
    Window root, parent, *children = NULL;
    unsigned int n = 0;
    int found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            found = named_ticket(d, children[i]);
        if (children)
            XFree(children);
    }
    return found;
}

static void tap(Display* d, KeySym sym) {
    KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
}

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    Display* d = open_watching_root();
    if (!d)
        return 1;
    int runs = atoi(argv[1]);
    for (int i = 0; i < runs; ++i) {
        tap(d, XK_semicolon); /* its own key on the US layout the script sets */
        usleep(20000);
        tap(d, XK_t);
        usleep(20000);
        tap(d, XK_k);
        usleep(300000);
        drain_events(d);
        double t0 = now_ms();
        tap(d, XK_space);
        int shown = wait_root_event(d, MapNotify, 10000, is_fill_window) != 0;
        double ms = now_ms() - t0;
        if (!shown)
            return 1;
        printf("%.1f\n", ms);
        fflush(stdout);
        usleep(200000);
        tap(d, XK_Escape);
        wait_root_event(d, UnmapNotify, 5000, is_fill_window);
        usleep(300000);
    }
    XCloseDisplay(d);
    return 0;
}
