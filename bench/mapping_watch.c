/* Counts the keyboard-mapping changes that a plain X client is told of (MappingNotify), as
 * every client on the display is, until it gets SIGTERM or SIGINT; then prints the count.
 *   mapping_watch   (on $DISPLAY; prints "ready" once it listens) */
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

static volatile sig_atomic_t stop;

static void on_signal(int sig) {
    (void)sig;
    stop = 1;
}

int main(void) {
    /* Without XKB, as an old client: the server tells it of each change as a MappingNotify. */
    setenv("XKB_DISABLE", "1", 1);
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 1;
    signal(SIGTERM, on_signal);
    signal(SIGINT, on_signal);
    XSync(d, False);
    printf("ready\n");
    fflush(stdout);
    long changes = 0;
    while (!stop) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MappingNotify && e.xmapping.request == MappingKeyboard)
                ++changes;
        }
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 100);
    }
    printf("%ld\n", changes);
    return 0;
}
