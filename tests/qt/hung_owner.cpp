// A clipboard owner that never answers: it takes the CLIPBOARD selection and then ignores
// every request for its content, as a program that hangs would. Ends when it is killed or
// when another program takes the selection.
#include <X11/Xlib.h>

#include <cstdio>

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    if (XGetSelectionOwner(d, clipboard) != w)
        return 1;
    std::printf("owner 0x%lx\n", w);
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        // A SelectionRequest is read and dropped: the requestor waits in vain.
        if (e.type == SelectionClear)
            return 0;
    }
}
