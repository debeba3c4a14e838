#include "platform/qt/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace pastrel {

namespace {

// A window that vanished between two requests gives BadWindow; that is a normal answer
// here, not a reason to end the program as Xlib's default handler would.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

std::uintptr_t screen_root(Display* d) {
    return DefaultRootWindow(d);
}

}  // namespace

x11_desktop::x11_desktop() {
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    XSetErrorHandler(ignore_x_error);
    root_ = screen_root(display_);
    std::string sel = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
    tray_selection_ = atom(sel.c_str());
    // PropertyNotify tells of a new active window; the tray host announces itself with a
    // MANAGER client message, which reaches StructureNotify listeners of the root.
    XSelectInput(display_, root_, PropertyChangeMask | StructureNotifyMask);
    XFlush(display_);
}

x11_desktop::~x11_desktop() {
    if (display_)
        XCloseDisplay(display_);
}

int x11_desktop::fd() const {
    return display_ ? ConnectionNumber(display_) : -1;
}

std::uintptr_t x11_desktop::atom(const char* name) {
    return XInternAtom(display_, name, False);
}

void x11_desktop::process_events() {
    if (!display_)
        return;
    bool active_changed = false;
    bool tray_changed = false;
    while (XPending(display_)) {
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type == PropertyNotify && ev.xproperty.window == root_ &&
            ev.xproperty.atom == atom("_NET_ACTIVE_WINDOW")) {
            active_changed = true;
        } else if (ev.type == ClientMessage && ev.xclient.message_type == atom("MANAGER") &&
                   static_cast<std::uintptr_t>(ev.xclient.data.l[1]) == tray_selection_) {
            tray_changed = true;
        }
    }
    if (active_changed && on_active_changed)
        on_active_changed();
    if (tray_changed && on_tray_host_changed)
        on_tray_host_changed();
}

bool x11_desktop::read_cardinal(std::uintptr_t w, std::uintptr_t prop, unsigned long& out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, w, prop, 0, 1, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    bool ok = data && count == 1 && format == 32;
    if (ok)
        out = reinterpret_cast<unsigned long*>(data)[0];
    if (data)
        XFree(data);
    return ok;
}

std::vector<unsigned long> x11_desktop::read_atoms(std::uintptr_t w, std::uintptr_t prop) {
    std::vector<unsigned long> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, w, prop, 0, 4096, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
        return out;
    if (data && format == 32) {
        auto* v = reinterpret_cast<unsigned long*>(data);
        out.assign(v, v + count);
    }
    if (data)
        XFree(data);
    return out;
}

bool x11_desktop::tracks_active_window() {
    if (!display_)
        return false;
    for (unsigned long a : read_atoms(root_, atom("_NET_SUPPORTED"))) {
        if (a == atom("_NET_ACTIVE_WINDOW"))
            return true;
    }
    return false;
}

std::uintptr_t x11_desktop::top_level_of(std::uintptr_t w) {
    while (w && w != root_) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display_, w, &root, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (parent == root_)
            return w;
        w = parent;
    }
    return w;
}

window_handle x11_desktop::active_window() {
    if (!display_)
        return {};
    unsigned long w = 0;
    if (tracks_active_window()) {
        read_cardinal(root_, atom("_NET_ACTIVE_WINDOW"), w);
        return window_handle{w};
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return window_handle{root_};
    return window_handle{top_level_of(focus)};
}

bool x11_desktop::is_desktop(window_handle w) {
    if (!display_ || !w)
        return false;
    if (w.id == root_)
        return true;
    for (unsigned long t : read_atoms(w.id, atom("_NET_WM_WINDOW_TYPE"))) {
        if (t == atom("_NET_WM_WINDOW_TYPE_DESKTOP"))
            return true;
    }
    return false;
}

std::uintptr_t x11_desktop::tray_owner() {
    return XGetSelectionOwner(display_, tray_selection_);
}

pid_t x11_desktop::window_pid(std::uintptr_t w) {
    unsigned long pid = 0;
    if (!display_ || !read_cardinal(w, atom("_NET_WM_PID"), pid))
        return 0;
    return static_cast<pid_t>(pid);
}

bool x11_desktop::is_shell_or_own(window_handle w, const std::set<std::uintptr_t>& own) {
    if (!display_ || !w)
        return false;
    if (is_desktop(w) || own.count(w.id))
        return true;
    for (unsigned long t : read_atoms(w.id, atom("_NET_WM_WINDOW_TYPE"))) {
        if (t == atom("_NET_WM_WINDOW_TYPE_DOCK") || t == atom("_NET_WM_WINDOW_TYPE_MENU") ||
            t == atom("_NET_WM_WINDOW_TYPE_POPUP_MENU") ||
            t == atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"))
            return true;
    }
    std::uintptr_t tray = tray_owner();
    if (tray && (tray == w.id || top_level_of(tray) == top_level_of(w.id)))
        return true;
    return window_pid(w.id) == ::getpid();
}

void x11_desktop::skip_taskbar(std::uintptr_t w) {
    if (!display_ || !w)
        return;
    // Qt keeps the states it finds when it maps the window, and adds its own.
    Atom states[] = {static_cast<Atom>(atom("_NET_WM_STATE_SKIP_TASKBAR")),
                     static_cast<Atom>(atom("_NET_WM_STATE_SKIP_PAGER"))};
    XChangeProperty(display_, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), 2);
    // Done before Qt's own connection asks for the window to be mapped.
    XSync(display_, False);
}

std::vector<std::uintptr_t> x11_desktop::top_level_windows() {
    std::vector<std::uintptr_t> out;
    if (!display_)
        return out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root_, atom("_NET_CLIENT_LIST"), 0, 65536, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        auto* v = reinterpret_cast<unsigned long*>(data);
        out.assign(v, v + count);
    }
    if (data)
        XFree(data);
    if (!out.empty())
        return out;
    // No window manager: the mapped children of the root are the top-level windows.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display_, root_, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes attr;
            if (XGetWindowAttributes(display_, children[i], &attr) &&
                attr.map_state == IsViewable && !attr.override_redirect)
                out.push_back(children[i]);
        }
    }
    if (children)
        XFree(children);
    return out;
}

// The window manager keeps a mapped window's state: it is asked, as a pager would ask it.
void x11_desktop::maximise(std::uintptr_t w) {
    if (!display_ || !w)
        return;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = atom("_NET_WM_STATE");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // add
    ev.xclient.data.l[1] = static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_VERT"));
    ev.xclient.data.l[2] = static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    ev.xclient.data.l[3] = 2;  // from a pager-like tool: the user asked for it
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(display_, False);
}

// Asked through XCB, whose reply carries the error: a window that was destroyed is told
// apart without the process's Xlib error handler, and a window that keeps silent exists.
bool x11_window_exists(void* display, unsigned long w) {
    xcb_connection_t* c = XGetXCBConnection(static_cast<Display*>(display));
    if (!c)
        return true;
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(w)), &error);
    bool exists = reply != nullptr;
    free(reply);
    free(error);
    return exists;
}

bool x11_desktop::window_exists(window_handle w) {
    return display_ && w && x11_window_exists(display_, w.id);
}

// A window that has closed is never in front, whatever a window manager's property still
// names.
bool x11_desktop::bring_to_front(window_handle w) {
    if (!display_ || !w || !window_exists(w))
        return false;
    bool managed = tracks_active_window();
    if (managed) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w.id;
        ev.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 2;  // from a pager-like tool: the user asked for it
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    } else {
        XRaiseWindow(display_, w.id);
        XSetInputFocus(display_, w.id, RevertToParent, CurrentTime);
    }
    XSync(display_, False);
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::milliseconds(500);
    bool tried_focus = !managed;
    for (;;) {
        if (active_window() == w)
            return true;
        if (clock::now() >= deadline)
            return false;
        // A window manager that ignores the request still lets a client set the focus.
        if (!tried_focus && clock::now() >= deadline - std::chrono::milliseconds(250)) {
            XRaiseWindow(display_, w.id);
            XSetInputFocus(display_, w.id, RevertToParent, CurrentTime);
            XSync(display_, False);
            tried_focus = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace pastrel
