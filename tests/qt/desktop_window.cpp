// A desktop window as a file manager maps one: full screen, of type
// _NET_WM_WINDOW_TYPE_DESKTOP, below the other windows, and taking the focus, so that the
// window manager names it in _NET_ACTIVE_WINDOW. Prints its id and stays until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace {

Atom atom(Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

// Asked of the window manager as a pager asks it; it then sets _NET_ACTIVE_WINDOW.
void ask_for_focus(Display* d, Window root, Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = atom(d, "_NET_ACTIVE_WINDOW");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
}

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    int screen = DefaultScreen(d);
    Window root = RootWindow(d, screen);
    Window w = XCreateSimpleWindow(d, root, 0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen),
                                   0, 0, 0x3a6ea5);
    Atom type = atom(d, "_NET_WM_WINDOW_TYPE_DESKTOP");
    XChangeProperty(d, w, atom(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    XStoreName(d, w, "Desktop");
    XClassHint cls{const_cast<char*>("desktop"), const_cast<char*>("Desktop")};
    XSetClassHint(d, w, &cls);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(d, w, &hints);
    XSelectInput(d, w, StructureNotifyMask | ButtonPressMask | FocusChangeMask);
    XMapWindow(d, w);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify)
            break;
    }
    ask_for_focus(d, root, w);
    std::printf("desktop 0x%lx\n", w);
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        // A click on the desktop gives it the focus again, as it does a file manager's.
        if (e.type == ButtonPress)
            ask_for_focus(d, root, w);
    }
}
