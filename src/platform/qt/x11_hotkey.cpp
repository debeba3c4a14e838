#include "platform/qt/x11_hotkey.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>

namespace pastrel {

namespace {

struct named_keysym {
    const char* name;
    KeySym sym;
};

const named_keysym named_keysyms[] = {
    {"Space", XK_space},   {"Insert", XK_Insert},  {"Delete", XK_Delete}, {"Home", XK_Home},
    {"End", XK_End},       {"PageUp", XK_Prior},   {"PageDown", XK_Next}, {"Up", XK_Up},
    {"Down", XK_Down},     {"Left", XK_Left},      {"Right", XK_Right},   {"Tab", XK_Tab},
    {"Enter", XK_Return},  {"`", XK_grave},        {"-", XK_minus},       {"=", XK_equal},
    {"[", XK_bracketleft}, {"]", XK_bracketright}, {"\\", XK_backslash},  {";", XK_semicolon},
    {"'", XK_apostrophe},  {",", XK_comma},        {".", XK_period},      {"/", XK_slash},
};

// A grab that another client holds already fails with BadAccess, reported later through
// the error handler, which Xlib keeps for the whole process: it is swapped in only around
// the grab requests, and errors of other connections go on to the handler that was there.
Display* checked_display = nullptr;
bool access_refused = false;
XErrorHandler earlier_handler = nullptr;

int note_grab_error(Display* d, XErrorEvent* e) {
    if (d == checked_display) {
        if (e->error_code == BadAccess && e->request_code == X_GrabKey)
            access_refused = true;
        return 0;
    }
    return earlier_handler ? earlier_handler(d, e) : 0;
}

// The modifier bit that holds `sym` (Num Lock, Super), or `fallback` when none does.
unsigned int modifier_of(Display* d, KeySym sym, unsigned int fallback) {
    XModifierKeymap* map = XGetModifierMapping(d);
    if (!map)
        return fallback;
    unsigned int found = 0;
    for (int m = 0; m < 8 && !found; ++m) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            KeyCode code = map->modifiermap[m * map->max_keypermod + k];
            if (code && XkbKeycodeToKeysym(d, code, 0, 0) == sym) {
                found = 1u << m;
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return found ? found : fallback;
}

}  // namespace

unsigned long hotkey_keysym(const std::string& key) {
    if (key.size() == 1) {
        char c = key[0];
        if (c >= 'A' && c <= 'Z')
            return XK_a + static_cast<unsigned long>(c - 'A');
        if (c >= '0' && c <= '9')
            return XK_0 + static_cast<unsigned long>(c - '0');
    }
    if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        int n = 0;
        for (std::size_t i = 1; i < key.size(); ++i) {
            if (key[i] < '0' || key[i] > '9')
                return 0;
            n = n * 10 + (key[i] - '0');
        }
        return n >= 1 && n <= 24 ? XK_F1 + static_cast<unsigned long>(n - 1) : 0;
    }
    for (const named_keysym& k : named_keysyms) {
        if (key == k.name)
            return k.sym;
    }
    return 0;
}

x11_hotkey::x11_hotkey() {
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    root_ = DefaultRootWindow(display_);
    num_lock_ = modifier_of(display_, XK_Num_Lock, Mod2Mask);
    super_ = modifier_of(display_, XK_Super_L, Mod4Mask);
}

x11_hotkey::~x11_hotkey() {
    if (!display_)
        return;
    if (grabbed_)
        ungrab_key(*grabbed_);
    XCloseDisplay(display_);
}

int x11_hotkey::fd() const {
    return display_ ? ConnectionNumber(display_) : -1;
}

std::optional<x11_hotkey::grab> x11_hotkey::resolve(const hotkey& key) {
    unsigned long sym = hotkey_keysym(key.key);
    KeyCode code = sym ? XKeysymToKeycode(display_, sym) : 0;
    if (!code)
        return std::nullopt;
    grab g;
    g.keycode = code;
    if (key.ctrl)
        g.modifiers |= ControlMask;
    if (key.alt)
        g.modifiers |= Mod1Mask;
    if (key.shift)
        g.modifiers |= ShiftMask;
    if (key.win)
        g.modifiers |= super_;
    return g;
}

// The same combination with Caps Lock, Num Lock, both or neither: X matches the modifier
// state exactly, and either lock may be on.
unsigned int x11_hotkey::lock_modifiers() const {
    return LockMask | num_lock_;
}

bool x11_hotkey::grab_key(const grab& g) {
    const unsigned int locks[] = {0, LockMask, num_lock_, LockMask | num_lock_};
    XSync(display_, False);
    checked_display = display_;
    access_refused = false;
    earlier_handler = XSetErrorHandler(note_grab_error);
    for (unsigned int lock : locks)
        XGrabKey(display_, g.keycode, g.modifiers | lock, root_, False, GrabModeAsync,
                 GrabModeAsync);
    XSync(display_, False);
    XSetErrorHandler(earlier_handler);
    checked_display = nullptr;
    if (access_refused) {
        // Gives back the states that were granted before the one refused.
        ungrab_key(g);
        return false;
    }
    return true;
}

void x11_hotkey::ungrab_key(const grab& g) {
    const unsigned int locks[] = {0, LockMask, num_lock_, LockMask | num_lock_};
    for (unsigned int lock : locks)
        XUngrabKey(display_, g.keycode, g.modifiers | lock, root_);
    XSync(display_, False);
}

bool x11_hotkey::set(const std::optional<hotkey>& key) {
    if (!display_)
        return !key;
    if (grabbed_) {
        ungrab_key(*grabbed_);
        grabbed_.reset();
    }
    wanted_.reset();
    wanted_key_.reset();
    if (!key)
        return true;
    std::optional<grab> g = resolve(*key);
    if (!g || !grab_key(*g))
        return false;
    wanted_ = g;
    wanted_key_ = key;
    if (paused_)
        ungrab_key(*g);  // the combination is free; it is taken when the pause ends
    else
        grabbed_ = g;
    return true;
}

void x11_hotkey::pause(bool paused) {
    if (!display_ || paused == paused_)
        return;
    paused_ = paused;
    if (paused && grabbed_) {
        ungrab_key(*grabbed_);
        grabbed_.reset();
    } else if (!paused && wanted_ && grab_key(*wanted_)) {
        grabbed_ = wanted_;
    }
}

void x11_hotkey::process_events() {
    if (!display_)
        return;
    bool pressed = false;
    bool remap = false;
    while (XPending(display_)) {
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type == KeyPress && grabbed_ &&
            static_cast<int>(ev.xkey.keycode) == grabbed_->keycode &&
            (ev.xkey.state & ~lock_modifiers() & 0xff) == grabbed_->modifiers) {
            pressed = true;
            last_time_ = ev.xkey.time;
        } else if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(&ev.xmapping);
            remap = ev.xmapping.request != MappingPointer;
        }
    }
    // Another layout may put the key on another keycode, or the locks on other bits.
    if (remap && wanted_key_) {
        if (grabbed_)
            ungrab_key(*grabbed_);
        grabbed_.reset();
        num_lock_ = modifier_of(display_, XK_Num_Lock, Mod2Mask);
        super_ = modifier_of(display_, XK_Super_L, Mod4Mask);
        wanted_ = resolve(*wanted_key_);
        if (wanted_ && !paused_ && grab_key(*wanted_))
            grabbed_ = wanted_;
    }
    if (pressed && on_pressed)
        on_pressed(last_time_);
}

// A program in the background may not take the focus by itself under a window manager
// that prevents focus stealing; the press of the hotkey is the user's request for it,
// and its time says so.
void x11_hotkey::activate(std::uintptr_t w, bool managed) {
    if (!display_ || !w)
        return;
    Time when = last_time_ ? last_time_ : CurrentTime;
    if (managed) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 2;  // from a pager-like tool: the user asked for it
        ev.xclient.data.l[1] = static_cast<long>(when);
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    } else {
        XRaiseWindow(display_, w);
        XSetInputFocus(display_, w, RevertToParent, when);
    }
    XFlush(display_);
}

}  // namespace pastrel
