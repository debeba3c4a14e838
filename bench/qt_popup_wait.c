/* Clicks a tray icon and reports how long until a popup window is on the screen: the time
 * from the synthetic button press (XTest) to the MapNotify of a new override-redirect
 * window on the root, then Escape closes it again. One line per click. With COMMAND, that
 * shell command runs before each click (outside the timed span), to change the store: some
 * 50 ms before it, or with "late" right before the press, too soon for the program to have
 * seen the change before the click comes.
 * Usage: qt_popup_wait ICON_WINDOW RUNS [COMMAND [late]]        (exits 1 on a timeout)   */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "x_bench.h"

static int is_override_redirect(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.override_redirect;
}

/* Waits for a map (or unmap) of an override-redirect child of the root; 0 on a timeout. */
static Window wait_popup(Display* d, int type, double limit_ms) {
    return wait_root_event(d, type, limit_ms, is_override_redirect);
}

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    Display* d = open_watching_root();
    if (!d)
        return 1;
    Window root = DefaultRootWindow(d);
    Window icon = (Window)strtoul(argv[1], NULL, 0);
    int runs = atoi(argv[2]);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, icon, root, 8, 8, &x, &y, &child);
    KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    const char* before_click = argc > 3 ? argv[3] : NULL;
    int late = argc > 4 && strcmp(argv[4], "late") == 0;
    for (int i = 0; i < runs; ++i) {
        if (before_click && !late && system(before_click) != 0)
            return 1;
        XTestFakeMotionEvent(d, -1, x, y, 0);
        XSync(d, False);
        usleep(50000);
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
        }
        if (before_click && late && system(before_click) != 0)
            return 1;
        double t0 = now_ms();
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        if (!wait_popup(d, MapNotify, 10000))
            return 1;
        printf("%.1f\n", now_ms() - t0);
        fflush(stdout);
        usleep(100000);
        XTestFakeKeyEvent(d, escape, True, 0);
        XTestFakeKeyEvent(d, escape, False, 0);
        XFlush(d);
        wait_popup(d, UnmapNotify, 5000);
        usleep(600000); /* apart from a double click */
    }
    XCloseDisplay(d);
    return 0;
}
