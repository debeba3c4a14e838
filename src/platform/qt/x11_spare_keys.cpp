#include "platform/qt/x11_spare_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/qt/paths.h"
#include "platform/qt/x11_desktop.h"

namespace pastrel {

namespace {

// What a spare keycode was bound to: one character, or two (the second with Shift), with
// the key type that reads them that way.
struct spare_row {
    KeySym syms[2] = {NoSymbol, NoSymbol};
    int count = 0;
    int type = XkbOneLevelIndex;
    bool operator==(const spare_row& o) const {
        return count == o.count && type == o.type && syms[0] == o.syms[0] && syms[1] == o.syms[1];
    }
    bool operator!=(const spare_row& o) const { return !(*this == o); }
};

struct keymap_deleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
using keymap_ptr = std::unique_ptr<xkb_keymap, keymap_deleter>;

// The keyboard's keymap as the X server holds it now, through the display's own XCB
// connection, so it follows every request sent before on the display.
keymap_ptr read_keymap(Display* d) {
    static xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    xcb_connection_t* c = XGetXCBConnection(d);
    if (!context || !c)
        return nullptr;
    static xcb_connection_t* set_up = nullptr;
    static std::int32_t device = -1;
    if (set_up != c) {
        if (!xkb_x11_setup_xkb_extension(
                c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
            return nullptr;
        device = xkb_x11_get_core_keyboard_device_id(c);
        set_up = c;
    }
    if (device < 0)
        return nullptr;
    return keymap_ptr(
        xkb_x11_keymap_new_from_device(context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

// Whether the key `code` still carries the row bound to it: the same characters on the same
// levels of one group, the second level reached with Shift, and with Caps Lock too for a
// letter (the alphabetic key type).
bool still_bound(xkb_keymap* k, int code, const spare_row& row) {
    const auto kc = static_cast<xkb_keycode_t>(code);
    if (xkb_keymap_num_layouts_for_key(k, kc) != 1 ||
        xkb_keymap_num_levels_for_key(k, kc, 0) != static_cast<xkb_level_index_t>(row.count))
        return false;
    for (int level = 0; level < row.count; ++level) {
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(k, kc, 0, static_cast<xkb_level_index_t>(level),
                                             &syms) != 1 ||
            syms[0] != row.syms[level])
            return false;
    }
    if (row.count < 2)
        return row.type == XkbOneLevelIndex;
    xkb_mod_mask_t masks[16];
    const std::size_t n = xkb_keymap_key_get_mods_for_level(k, kc, 0, 1, masks, 16);
    bool shift = false, lock = false;
    for (std::size_t i = 0; i < n; ++i) {
        shift = shift || masks[i] == ShiftMask;
        lock = lock || masks[i] == LockMask;
    }
    return shift && lock == (row.type == XkbAlphabeticIndex);
}

// The spare keycodes this program has bound, kept until they are given back, and whether
// keys typed with them may still wait to be read by the window they went to. `covering_ping`
// is the ping sent after the last of those keys: its answer says they have all been read.
struct spare_state {
    std::map<int, spare_row> bound;
    std::map<int, spare_row> journaled;  // what the journal file says now
    bool unread = false;
    Window target = None;
    long last_ping = 0;
    long covering_ping = 0;
};
spare_state& spares() {
    static spare_state state;
    return state;
}

bool answers_ping(Display* d, Window w) {
    static Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    Atom* protocols = nullptr;
    int count = 0;
    bool yes = false;
    if (XGetWMProtocols(d, w, &protocols, &count)) {
        yes = std::find(protocols, protocols + count, ping) != protocols + count;
        XFree(protocols);
    }
    return yes;
}

Window ping_window(Display* d, Window w) {
    Window root = DefaultRootWindow(d);
    while (w && w != root) {
        if (answers_ping(d, w))
            return w;
        Window r = None, parent = None, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &r, &parent, &children, &n))
            return None;
        if (children)
            XFree(children);
        w = parent;
    }
    return None;
}

long now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// A connection of its own that hears the answers to _NET_WM_PING, which go to the root
// (with the structure mask from Qt, the substructure mask from GTK and most others).
Display* ping_listener(Display* d) {
    static Display* listener = [d] {
        Display* l = XOpenDisplay(DisplayString(d));
        if (l) {
            XSelectInput(l, DefaultRootWindow(l), StructureNotifyMask | SubstructureNotifyMask);
            XSync(l, False);
        }
        return l;
    }();
    return listener;
}

// Sends a ping to the window that got the keys (or the ancestor that answers pings) and
// returns its number; 0 when no window there answers pings. X hands a client its events in
// order, so the answer comes after the window has read every key sent before, with the
// keyboard mapping they were typed with.
long send_ping(Display* d, Display* l, Window target) {
    Window w = ping_window(d, target);
    if (!w)
        return 0;
    spare_state& sp = spares();
    long id = ++sp.last_ping;
    Atom protocols = XInternAtom(l, "WM_PROTOCOLS", False);
    Atom ping = XInternAtom(l, "_NET_WM_PING", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping);
    e.xclient.data.l[1] = id;
    e.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(l, w, False, NoEventMask, &e);
    XFlush(l);
    if (sp.unread)
        sp.covering_ping = id;
    return id;
}

// Reads the answers to pings that have come; the answer to the ping sent after the last
// spare key says that every key typed with the spares has been read.
void read_answers(Display* l) {
    spare_state& sp = spares();
    Atom protocols = XInternAtom(l, "WM_PROTOCOLS", False);
    Atom ping = XInternAtom(l, "_NET_WM_PING", False);
    while (XPending(l)) {
        XEvent got;
        XNextEvent(l, &got);
        if (got.type == ClientMessage && got.xclient.message_type == protocols &&
            static_cast<Atom>(got.xclient.data.l[0]) == ping && sp.covering_ping &&
            got.xclient.data.l[1] >= sp.covering_ping)
            sp.unread = false;
    }
}

void pause_ms(long ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

// The first step of waiting until the window the spare keys went to has read them: the
// keys are read already (or the window is gone, with nothing left to read), no window there
// answers pings (it gets a moment instead), or a ping is on its way and `listener` hears
// the answer.
enum class read_question { answered, no_ping, ping_sent };

read_question ask_if_read(Display* d, Display*& listener) {
    spare_state& sp = spares();
    XSync(d, False);
    if (!sp.unread)
        return read_question::answered;
    if (sp.target && !x11_window_exists(d, sp.target)) {
        sp.unread = false;
        return read_question::answered;
    }
    listener = ping_listener(d);
    if (!listener || !sp.target || !send_ping(d, listener, sp.target))
        return read_question::no_ping;
    return read_question::ping_sent;
}

// Returns once the window the spare keys went to has read them. False when the window does
// not answer within `limit_ms`.
bool wait_until_read(Display* d, long limit_ms) {
    spare_state& sp = spares();
    Display* l = nullptr;
    switch (ask_if_read(d, l)) {
        case read_question::answered:
            return true;
        case read_question::no_ping:
            pause_ms(150);
            sp.unread = false;
            return true;
        case read_question::ping_sent:
            break;
    }
    long end = now_ms() + limit_ms;
    for (;;) {
        read_answers(l);
        if (!sp.unread)
            return true;
        long left = end - now_ms();
        if (left <= 0)
            return false;
        // The window may close before it answers: it is looked at again now and then.
        pollfd p = {ConnectionNumber(l), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::min(left, 100L))) == 0 &&
            !x11_window_exists(d, sp.target)) {
            sp.unread = false;
            return true;
        }
    }
}

// Where the keycodes bound at the moment are noted, so that a start after a crash or a
// kill can give them back: one file per X display in the private folder.
std::string journal_path(Display* d) {
    std::string name = DisplayString(d);
    for (char& c : name) {
        if (c == '/' || c == ':')
            c = '_';
    }
    return private_folder() + "/spare-keys-" + name;
}

// The rows are written to a new file that then takes the journal's place, so a kill leaves
// the old journal or the new one whole. Rows the journal holds already are not written again.
void write_journal(Display* d, const std::map<int, spare_row>& rows) {
    spare_state& sp = spares();
    if (rows == sp.journaled)
        return;
    std::string path = journal_path(d);
    std::string part = path + ".new";
    {
        std::ofstream out(part, std::ios::trunc);
        for (const auto& [code, row] : rows) {
            if (row.count == 0)
                continue;
            out << code << ' ' << row.type << ' ' << row.count;
            for (int i = 0; i < row.count; ++i)
                out << ' ' << row.syms[i];
            out << '\n';
        }
        out.flush();
        if (!out)
            return;
    }
    if (std::rename(part.c_str(), path.c_str()) == 0)
        sp.journaled = rows;
}

void remove_journal(Display* d) {
    ::unlink(journal_path(d).c_str());
    spares().journaled.clear();
}

std::map<int, spare_row> read_journal(Display* d) {
    std::map<int, spare_row> rows;
    std::ifstream in(journal_path(d));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int code = 0;
        spare_row row;
        if (!(fields >> code >> row.type >> row.count) || row.count < 1 || row.count > 2)
            continue;
        bool ok = true;
        for (int i = 0; i < row.count && ok; ++i)
            ok = static_cast<bool>(fields >> row.syms[i]);
        if (ok && code >= 8 && code <= 255)
            rows[code] = row;
    }
    return rows;
}

// The error a request under watch was refused with (Success while none was).
Display* watched_display = nullptr;
int watched_error = Success;
int (*earlier_handler)(Display*, XErrorEvent*) = nullptr;

int note_refusal(Display* d, XErrorEvent* e) {
    if (d == watched_display) {
        if (watched_error == Success)
            watched_error = e->error_code;
        return 0;
    }
    return earlier_handler ? earlier_handler(d, e) : 0;
}

// Sends what `send` asks for and waits for the server's answer; false when it refused it.
template <typename F>
bool sent_and_taken(Display* d, F send) {
    XSync(d, False);
    watched_display = d;
    watched_error = Success;
    earlier_handler = XSetErrorHandler(note_refusal);
    bool sent = send();
    XSync(d, False);
    XSetErrorHandler(earlier_handler);
    watched_display = nullptr;
    return sent && watched_error == Success;
}

// The same rows through the core request, one key at a time: the server makes the key types
// from the characters (a letter with its other case reads Caps Lock, two others Shift).
bool write_spares_core(Display* d, const std::map<int, spare_row>& rows) {
    return sent_and_taken(d, [&] {
        for (const auto& [code, row] : rows) {
            KeySym syms[2] = {row.syms[0], row.count > 1 ? row.syms[1] : NoSymbol};
            if (row.count == 0)
                syms[0] = NoSymbol;
            XChangeKeyboardMapping(d, code, 2, syms, 1);
        }
        return true;
    });
}

bool write_spares_xkb(Display* d, const std::map<int, spare_row>& rows) {
    XkbDescPtr x = XkbGetMap(d, XkbKeySymsMask, XkbUseCoreKbd);
    if (!x || !x->map)
        return false;
    for (const auto& [code, row] : rows) {
        XkbSymMapPtr m = &x->map->key_sym_map[code];
        if (row.count == 0) {
            m->group_info = 0;
            m->width = 1;
            m->kt_index[0] = XkbOneLevelIndex;
            continue;
        }
        KeySym* syms = XkbResizeKeySyms(x, code, row.count);
        if (!syms) {
            XkbFreeKeyboard(x, 0, True);
            return false;
        }
        m = &x->map->key_sym_map[code];
        for (int i = 0; i < row.count; ++i)
            syms[i] = row.syms[i];
        m->kt_index[0] = static_cast<unsigned char>(row.type);
        m->group_info = XkbSetGroupInfo(1, XkbWrapIntoRange, 0);
        m->width = static_cast<unsigned char>(row.count);
    }
    XkbMapChangesRec changes{};
    changes.changed = XkbKeySymsMask;
    changes.first_key_sym = static_cast<KeyCode>(rows.begin()->first);
    changes.num_key_syms =
        static_cast<unsigned char>(rows.rbegin()->first - rows.begin()->first + 1);
    bool ok = sent_and_taken(d, [&] { return XkbChangeMap(d, x, &changes) == True; });
    XkbFreeKeyboard(x, 0, True);
    return ok;
}

// Writes the rows into the spare keycodes (a row without characters empties its key), in one
// change of the keyboard mapping: the keys between them are written back as they are. A
// server that refuses the XKB request (Xwayland does) gets the core one instead.
bool write_spares(Display* d, const std::map<int, spare_row>& rows) {
    if (rows.empty())
        return true;
    if (!write_spares_xkb(d, rows))
        return write_spares_core(d, rows);
    return true;
}

// Empties the spare keycodes that still carry what was bound to them: a layout change may
// have given the others a meaning of their own.
void empty_spares(Display* d, const std::map<int, spare_row>& rows) {
    std::map<int, spare_row> change;
    if (keymap_ptr k = read_keymap(d)) {
        for (const auto& [code, row] : rows) {
            if (still_bound(k.get(), code, row))
                change[code] = spare_row{};
        }
    }
    write_spares(d, change);
}

void give_back(Display* d) {
    spare_state& sp = spares();
    empty_spares(d, sp.bound);
    sp.bound.clear();
    sp.unread = false;
    remove_journal(d);
}

}  // namespace

bool read_typing_layout(void* display, typing_layout& lay) {
    auto* d = static_cast<Display*>(display);
    lay = typing_layout{};
    keymap_ptr k = read_keymap(d);
    XkbStateRec state{};
    if (!k || XkbGetState(d, XkbUseCoreKbd, &state) != Success)
        return false;
    lay.state.group = state.group;
    lay.state.locked_mods = state.locked_mods;
    lay.locked_group = state.locked_group;
    // A keycode this program bound that still carries its characters is free for the
    // next binding; one that a layout change has given another meaning is forgotten.
    spare_state& sp = spares();
    std::set<unsigned int> bound;
    for (auto it = sp.bound.begin(); it != sp.bound.end();) {
        if (still_bound(k.get(), it->first, it->second)) {
            bound.insert(static_cast<unsigned int>(it->first));
            ++it;
        } else {
            it = sp.bound.erase(it);
        }
    }
    lay.keys = read_key_layout(k.get(), lay.state, bound);
    // The first empty keycode stays free: other programs that type through XTest
    // (xdotool, on-screen keyboards) bind the characters they lack there.
    std::set<unsigned int> pool = bound;
    if (!lay.keys.empty_codes.empty())
        pool.insert(lay.keys.empty_codes.begin() + 1, lay.keys.empty_codes.end());
    lay.pool.assign(pool.begin(), pool.end());
    return true;
}

// Binds the spare keycodes to the characters that the layout lacks, in the order the text
// needs them from `from` on, as many as the spares hold: a letter with its other case on a
// key of its own, other characters two to a key (the second with Shift). Keys typed with
// the spares before are read by their window first, so none changes under a key not yet read.
bool bind_spare_keys(void* display,
                     typing_layout& lay,
                     const std::vector<char32_t>& text,
                     std::size_t from) {
    auto* d = static_cast<Display*>(display);
    spare_state& sp = spares();
    if (lay.pool.empty())
        return false;
    if (sp.unread && !wait_until_read(d, 5000))
        return false;
    std::vector<spare_row> rows;
    std::unordered_map<char32_t, bool> covered;
    int half = -1;  // a row with room for a second character
    for (std::size_t i = from; i < text.size(); ++i) {
        char32_t ch = text[i];
        if (lay.keys.has_own(ch) || covered.count(ch) || !nameable_char(ch))
            continue;
        KeySym sym = keysym_of_char(ch), lower = sym, upper = sym;
        XConvertCase(sym, &lower, &upper);
        if (lower != upper && char_of_keysym(lower) && char_of_keysym(upper)) {
            if (rows.size() >= lay.pool.size())
                break;
            spare_row row;
            row.syms[0] = lower;
            row.syms[1] = upper;
            row.count = 2;
            row.type = XkbAlphabeticIndex;
            rows.push_back(row);
            covered[char_of_keysym(lower)] = covered[char_of_keysym(upper)] = true;
            covered[ch] = true;
        } else if (half >= 0) {
            rows[static_cast<std::size_t>(half)].syms[1] = sym;
            rows[static_cast<std::size_t>(half)].count = 2;
            rows[static_cast<std::size_t>(half)].type = XkbTwoLevelIndex;
            half = -1;
            covered[ch] = true;
        } else {
            if (rows.size() >= lay.pool.size())
                break;
            spare_row row;
            row.syms[0] = sym;
            row.count = 1;
            half = static_cast<int>(rows.size());
            rows.push_back(row);
            covered[ch] = true;
        }
    }
    std::map<int, spare_row> change;
    for (std::size_t i = 0; i < rows.size(); ++i)
        change[static_cast<int>(lay.pool[i])] = rows[i];
    // Noted before they are bound: a kill in between leaves a note too many, never too few.
    std::map<int, spare_row> noted = sp.bound;
    for (const auto& [code, row] : change)
        noted[code] = row;
    write_journal(d, noted);
    if (!write_spares(d, change))
        return false;
    for (const auto& [code, row] : change)
        sp.bound[code] = row;
    read_typing_layout(d, lay);
    return true;
}

void note_spare_key_typed(unsigned long target) {
    spare_state& sp = spares();
    sp.unread = true;
    sp.covering_ping = 0;
    sp.target = target;
}

void restore_spare_keys_x11(void* display) {
    auto* d = static_cast<Display*>(display);
    if (!d || spares().bound.empty())
        return;
    wait_until_read(d, 1000);
    give_back(d);
}

spare_release start_spare_release_x11(void* display) {
    auto* d = static_cast<Display*>(display);
    spare_state& sp = spares();
    if (!d || sp.bound.empty() || !sp.unread)
        return {};
    Display* l = nullptr;
    switch (ask_if_read(d, l)) {
        case read_question::answered:
            return {};
        case read_question::no_ping:
            return {-1, 150};
        case read_question::ping_sent:
            break;
    }
    return {ConnectionNumber(l), 5000};
}

bool finish_spare_release_x11(void* display, bool timed_out) {
    auto* d = static_cast<Display*>(display);
    spare_state& sp = spares();
    if (!d)
        return true;
    if (sp.unread && !timed_out) {
        if (Display* l = ping_listener(d))
            read_answers(l);
        if (sp.unread && sp.target && !x11_window_exists(d, sp.target))
            sp.unread = false;
        if (sp.unread)
            return false;
    }
    if (!sp.bound.empty())
        give_back(d);
    return true;
}

void reclaim_spare_keys_x11(void* display) {
    auto* d = static_cast<Display*>(display);
    if (!d)
        return;
    std::map<int, spare_row> noted = read_journal(d);
    if (!noted.empty())
        empty_spares(d, noted);
    remove_journal(d);
}

}  // namespace pastrel
