#include "platform/qt/x11_watch.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/qt/key_reader.h"

namespace pastrel {

namespace {

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

// Atoms belong to the server, so the connection that marks the typing and the one that watches get
// the same value for this name.
Atom own_typing_atom(Display* d) {
    return XInternAtom(d, "_PASTREL_OWN_TYPING", False);
}

}  // namespace

// Exists from the middle of open() until close(). The XCB connection is the one inside the Xlib
// display, so closing the display ends it too.
struct x11_watch::xkb {
    key_reader reader;
    xcb_connection_t* conn = nullptr;
    std::int32_t device = -1;
    bool stale = false;  // the keyboard mapping changed since it was read
};

// A failed open() leaves the object closed: fd() gives -1 and process_events() returns at once.
x11_watch::x11_watch(std::uintptr_t marker) : marker_(marker) {
    if (!open())
        close();
}

x11_watch::~x11_watch() {
    close();
}

// The early returns free nothing themselves; the constructor calls close() after a failure. For
// that, display_ is stored as soon as the connection exists.
bool x11_watch::open() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    display_ = d;
    int event = 0, error = 0;
    if (!XQueryExtension(d, "XInputExtension", &xi_opcode_, &event, &error))
        return false;
    int major = 2, minor = 2;
    if (XIQueryVersion(d, &major, &minor) != Success || major < 2)
        return false;
    int xkb_major = XkbMajorVersion, xkb_minor = XkbMinorVersion, xkb_opcode = 0;
    // XKB events share the one event type stored in xkb_event_; process_events() tells them apart
    // by xkb_type.
    if (!XkbQueryExtension(d, &xkb_opcode, &xkb_event_, &error, &xkb_major, &xkb_minor))
        return false;

    auto x = std::make_unique<xkb>();
    x->conn = XGetXCBConnection(d);
    // Xlib's XKB query above does not set up the extension for xkbcommon, which talks through XCB
    // and needs this before its other X11 calls.
    if (!x->conn || !xkb_x11_setup_xkb_extension(
                        x->conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return false;
    x->device = xkb_x11_get_core_keyboard_device_id(x->conn);
    if (x->device < 0)
        return false;
    // load_keymap() works through state_, so the move has to come first.
    state_ = std::move(x);
    if (!load_keymap())
        return false;

    // The keyboard's layout, group and modifiers as the server changes them: a raw key
    // event carries only the keycode.
    XkbSelectEvents(d, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    const unsigned long state_parts = XkbModifierStateMask | XkbGroupStateMask;
    XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, state_parts, state_parts);
    // Without a marker (0) the program's own keys are not told apart. Event selection is per
    // client, so this leaves the marker's creator undisturbed.
    if (marker_) {
        own_typing_atom_ = own_typing_atom(d);
        XSelectInput(d, static_cast<Window>(marker_), PropertyChangeMask);
    }
    // The description is fetched without any map parts, just to hold the controls. If either call
    // fails, repeat_delay_ keeps its initial value.
    if (XkbDescPtr desc = XkbGetMap(d, 0, XkbUseCoreKbd)) {
        if (XkbGetControls(d, XkbRepeatKeysMask, desc) == Success && desc->ctrls)
            repeat_delay_ = desc->ctrls->repeat_delay;
        XkbFreeKeyboard(desc, 0, True);
    }

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    // Master devices only: asking for all devices would report a key once for the physical
    // keyboard and again for its master.
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
    XSync(d, False);
    return true;
}

void x11_watch::close() {
    Display* d = dpy(display_);
    if (d) {
        // Nothing stays selected, even for the moment the connection takes to close.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XIEventMask mask;
        mask.deviceid = XIAllMasterDevices;
        mask.mask_len = sizeof(bits);
        mask.mask = bits;
        // Events are selected only after state_ is set, so without it there is nothing to
        // withdraw. The mask has no bits set, which ends the selection.
        if (state_)
            XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
        XCloseDisplay(d);
    }
    display_ = nullptr;
    state_.reset();
    own_typing_ = false;
    held_key_ = 0;
}

int x11_watch::fd() const {
    return display_ && state_ ? ConnectionNumber(dpy(display_)) : -1;
}

// The keymap and the modifiers as the server has them now.
bool x11_watch::load_keymap() {
    XFlush(dpy(display_));  // Xlib's own requests go before those of XCB
    xkb_keymap* map = xkb_x11_keymap_new_from_device(state_->reader.context(), state_->conn,
                                                     state_->device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The stale flag stays as it was, so after a failed reload the next key press tries again.
    if (!map)
        return false;
    xkb_state* now = xkb_x11_state_new_from_device(map, state_->conn, state_->device);
    state_->reader.set_keymap(map, now);
    state_->stale = false;
    return true;
}

void x11_watch::key_pressed(unsigned int keycode, unsigned long time) {
    if (state_->stale && !load_keymap())
        return;
    std::optional<raw_key> key = state_->reader.press(keycode);
    if (!key)
        return;  // a dead key: the key held before still repeats
    if (key->what != raw_key::type::modifier) {
        held_key_ = keycode;
        held_since_ = time;
    }
    if (on_key)
        on_key(*key);
}

// A key held past the repeat delay was repeated, and how often is not known.
void x11_watch::key_released(unsigned int keycode, unsigned long time) {
    if (keycode != held_key_)
        return;
    held_key_ = 0;
    if (time - held_since_ >= repeat_delay_ && on_key)
        on_key(raw_key{raw_key::type::unread});
}

void x11_watch::process_events(bool read_socket) {
    Display* d = dpy(display_);
    // A key reported may lead to a nested event loop (a message box) that asks again.
    if (!d || !state_ || reading_)
        return;
    reading_ = true;
    while (display_ && XEventsQueued(d, read_socket ? QueuedAfterReading : QueuedAlready) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == GenericEvent && ev.xcookie.extension == xi_opcode_) {
            if (!XGetEventData(d, &ev.xcookie))
                continue;
            const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
            int type = ev.xcookie.evtype;
            unsigned int detail = static_cast<unsigned int>(raw->detail);
            unsigned long time = raw->time;
            XFreeEventData(d, &ev.xcookie);
            if (type == XI_RawKeyPress && !own_typing_)
                key_pressed(detail, time);
            else if (type == XI_RawKeyRelease && !own_typing_)
                key_released(detail, time);
            // Buttons 4 to 7 are the wheel's turns, not clicks.
            else if (type == XI_RawButtonPress && (detail < 4 || detail > 7) && on_key)
                on_key(raw_key{raw_key::type::click});
        } else if (ev.type == PropertyNotify && marker_ &&
                   ev.xproperty.window == static_cast<Window>(marker_) &&
                   ev.xproperty.atom == own_typing_atom_) {
            own_typing_ = ev.xproperty.state == PropertyNewValue;
        } else if (ev.type == xkb_event_) {
            const auto* e = reinterpret_cast<const XkbEvent*>(&ev);
            if (e->any.xkb_type == XkbStateNotify) {
                const XkbStateNotifyEvent& s = e->state;
                state_->reader.set_state(s.base_mods, s.latched_mods, s.locked_mods, s.base_group,
                                         s.latched_group, s.locked_group);
            } else if (e->any.xkb_type == XkbNewKeyboardNotify || e->any.xkb_type == XkbMapNotify) {
                // Read again when the next key needs it: the program's own typing binds
                // spare keycodes several times in a row.
                state_->stale = true;
            }
        }
    }
    reading_ = false;
}

// The window is never mapped here and serves only to carry the property. It lasts until it is
// destroyed or, by default, until the connection that made it closes. A result of 0 means no
// marker.
std::uintptr_t make_typing_marker_x11(void* display) {
    Display* d = dpy(display);
    if (!d)
        return 0;
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    Window w = XCreateWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                             CWOverrideRedirect, &attrs);
    XFlush(d);
    return w;
}

// The server handles one connection's requests in order, so keys faked on this same display
// between the start and end calls reach the watch between the two property changes.
void mark_own_typing_x11(void* display, std::uintptr_t marker, bool start) {
    Display* d = dpy(display);
    if (!d || !marker)
        return;
    Atom a = own_typing_atom(d);
    if (start) {
        unsigned char one = 1;
        XChangeProperty(d, static_cast<Window>(marker), a, XA_INTEGER, 8, PropModeReplace, &one, 1);
    } else {
        XDeleteProperty(d, static_cast<Window>(marker), a);
    }
    XFlush(d);
}

namespace {

bool has_wm_state(Display* d, Window w) {
    static Atom wm_state = XInternAtom(d, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of zero asks for the type alone, and a type of None means that the window lacks the
    // property.
    if (XGetWindowProperty(d, w, wm_state, 0, 0, False, AnyPropertyType, &type, &format, &n, &after,
                           &data) != Success)
        return false;
    if (data)
        XFree(data);
    return type != None;
}

// The client window inside a window manager's frame: the first one down the tree that has
// WM_STATE, breadth first and a few levels deep.
Window client_of(Display* d, Window frame) {
    std::vector<Window> level = {frame};
    // The frame itself is depth 0, so the search reaches its great-grandchildren at depth 3 and
    // stops there.
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window w : level) {
            if (has_wm_state(d, w))
                return w;
            Window root = None, parent = None, *children = nullptr;
            unsigned int n = 0;
            if (XQueryTree(d, w, &root, &parent, &children, &n) && children) {
                // The children are copied because Xlib's array is freed here, while the next round
                // still needs them.
                next.insert(next.end(), children, children + n);
                XFree(children);
            }
        }
        level = std::move(next);
    }
    return None;
}

}  // namespace

// Accepts a client window or the frame around it; if no client is found inside, the given window
// itself is asked. The instance name comes before the class, and empty ones are left out. The
// result is empty without a display, a window or a class hint.
std::vector<std::string> window_class_names_x11(void* display, std::uintptr_t w) {
    Display* d = dpy(display);
    if (!d || !w)
        return {};
    Window win = static_cast<Window>(w);
    if (!has_wm_state(d, win)) {
        if (Window c = client_of(d, win))
            win = c;
    }
    XClassHint hint{};
    std::vector<std::string> names;
    if (XGetClassHint(d, win, &hint)) {
        if (hint.res_name && *hint.res_name)
            names.emplace_back(hint.res_name);
        if (hint.res_class && *hint.res_class)
            names.emplace_back(hint.res_class);
        // Xlib allocates both strings, so each is freed even when it was empty and not added.
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    return names;
}

}  // namespace pastrel
