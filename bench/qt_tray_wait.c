/* Starts a program and reports how long it takes until its tray icon is docked: the time
 * from fork to the moment one of its windows has been reparented away from the root (into
 * the tray host) and is mapped there. Then, a second later, its resident memory.
 * Usage: qt_tray_wait PROGRAM [ARGS...]   (prints "docked_ms rss_kb", or exits 1)       */
#define _DEFAULT_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "x_bench.h"

static long window_pid(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    long pid = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && n == 1)
        pid = (long)((unsigned long*)data)[0];
    if (data)
        XFree(data);
    return pid;
}

static long rss_kb(pid_t pid) {
    char path[64], line[256];
    long kb = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "VmRSS:", 6) == 0)
            kb = strtol(line + 6, NULL, 10);
    }
    fclose(f);
    return kb;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    Display* d = open_watching_root();
    if (!d)
        return 1;
    Window root = DefaultRootWindow(d);

    double start = now_ms();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    Window reparented = 0;
    double docked = -1;
    while (docked < 0 && now_ms() - start < 10000) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
                XSelectInput(d, ev.xcreatewindow.window, StructureNotifyMask);
            } else if (ev.type == ReparentNotify && ev.xreparent.parent != root &&
                       window_pid(d, ev.xreparent.window) == child) {
                reparented = ev.xreparent.window;
                XWindowAttributes attr;
                if (XGetWindowAttributes(d, reparented, &attr) && attr.map_state == IsViewable)
                    docked = now_ms() - start;
            } else if (ev.type == MapNotify && reparented && ev.xmap.window == reparented) {
                docked = now_ms() - start;
            }
        }
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 5);
    }
    long kb = -1;
    if (docked >= 0) {
        usleep(1000 * 1000);
        kb = rss_kb(child);
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    XCloseDisplay(d);
    if (docked < 0)
        return 1;
    printf("%.1f %ld\n", docked, kb);
    return 0;
}
