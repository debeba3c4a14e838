// Another program that holds Ctrl+Shift+Insert as its own global key, in every state of the
// locks, until it is ended; prints "held" once the grab is in place.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    KeyCode insert = XKeysymToKeycode(d, XK_Insert);
    for (unsigned int lock :
         {0u, static_cast<unsigned int>(LockMask), static_cast<unsigned int>(Mod2Mask),
          static_cast<unsigned int>(LockMask | Mod2Mask)})
        XGrabKey(d, insert, ControlMask | ShiftMask | lock, DefaultRootWindow(d), False,
                 GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
    }
}
