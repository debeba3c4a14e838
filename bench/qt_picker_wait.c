/* Presses the picker's hotkey (Ctrl+Shift+Insert, through XTest) and reports how long until
 * the picker window is on the screen: the time from the synthetic key press to the MapNotify
 * of a window named "Pastrel" on the root; then Escape closes it again. One line per press.
 * Usage: qt_picker_wait RUNS                                    (exits 1 on a timeout)   */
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

static int is_picker(Display* d, Window w) {
    return window_named(d, w, "Pastrel");
}

/* Waits for the map (or unmap) of the picker window; 0 on a timeout. */
static int wait_picker(Display* d, int type, double limit_ms) {
    return wait_root_event(d, type, limit_ms, is_picker) != 0;
}

static void tap(Display* d, KeySym sym, int down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down, 0);
}

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    Display* d = open_watching_root();
    if (!d)
        return 1;
    int runs = atoi(argv[1]);
    for (int i = 0; i < runs; ++i) {
        tap(d, XK_Control_L, True);
        tap(d, XK_Shift_L, True);
        drain_events(d);
        double t0 = now_ms();
        tap(d, XK_Insert, True);
        XFlush(d);
        int shown = wait_picker(d, MapNotify, 10000);
        double ms = now_ms() - t0;
        tap(d, XK_Insert, False);
        tap(d, XK_Shift_L, False);
        tap(d, XK_Control_L, False);
        XFlush(d);
        if (!shown)
            return 1;
        printf("%.1f\n", ms);
        fflush(stdout);
        usleep(100000);
        tap(d, XK_Escape, True);
        tap(d, XK_Escape, False);
        XFlush(d);
        wait_picker(d, UnmapNotify, 5000);
        usleep(200000);
    }
    XCloseDisplay(d);
    return 0;
}
