// A clipboard owner that tells what it is asked for: it takes the CLIPBOARD selection with
// TEXT, answers TARGETS (TARGETS, UTF8_STRING, STRING) and the text, and prints the name of
// each target requested, one a line, as the request comes. Ends when it is killed or when
// another program takes the selection.
//   asked_owner TEXT
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const char* text = argv[1];
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    Atom targets = XInternAtom(d, "TARGETS", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    if (XGetSelectionOwner(d, clipboard) != w)
        return 1;
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionClear)
            return 0;
        if (e.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& r = e.xselectionrequest;
        char* name = XGetAtomName(d, r.target);
        std::printf("%s\n", name ? name : "?");
        std::fflush(stdout);
        if (name)
            XFree(name);
        XSelectionEvent answer{};
        answer.type = SelectionNotify;
        answer.requestor = r.requestor;
        answer.selection = r.selection;
        answer.target = r.target;
        answer.time = r.time;
        answer.property = r.property == None ? r.target : r.property;
        if (r.target == targets) {
            Atom offered[] = {targets, utf8, XA_STRING};
            XChangeProperty(d, r.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), 3);
        } else if (r.target == utf8 || r.target == XA_STRING) {
            XChangeProperty(d, r.requestor, answer.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text),
                            static_cast<int>(std::strlen(text)));
        } else {
            answer.property = None;
        }
        XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
        XFlush(d);
    }
}
