#include "platform/qt/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/qt/paths.h"

namespace pastrel {

namespace {

// The keysyms older than the Unicode ones (Cyrillic_a, Greek_alpha, EuroSign, ...) with
// their characters, read from the X headers when the program is built.
struct legacy_keysym {
    unsigned long sym;
    char32_t ch;
};
const legacy_keysym legacy_keysyms[] = {
#include "keysym_chars.inc"
};

// The character a keysym types; 0 for dead keys, function and keypad keys. Return and
// Tab stand for the line break and the tab of a text.
char32_t char_of(KeySym sym) {
    if (sym == XK_Return)
        return U'\r';
    if (sym == XK_Tab)
        return U'\t';
    if (sym == XK_BackSpace)
        return U'\b';
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff))
        return static_cast<char32_t>(sym);
    if (sym >= 0x1000020 && sym <= 0x110ffff)
        return static_cast<char32_t>(sym - 0x1000000);
    if (sym >= 0xfe00)
        return 0;
    static const std::unordered_map<unsigned long, char32_t> table = [] {
        std::unordered_map<unsigned long, char32_t> t;
        for (const legacy_keysym& k : legacy_keysyms)
            t.emplace(k.sym, k.ch);
        return t;
    }();
    auto it = table.find(sym);
    return it == table.end() ? 0 : it->second;
}

// The keysym a spare keycode is bound to for `ch`.
KeySym keysym_for(char32_t ch) {
    if (ch == U'\r')
        return XK_Return;
    if (ch == U'\t')
        return XK_Tab;
    if (ch == U'\b')
        return XK_BackSpace;
    if ((ch >= 0x20 && ch <= 0x7e) || (ch >= 0xa0 && ch <= 0xff))
        return ch;
    return 0x01000000 | ch;
}

// A character X can name at all: a keysym exists for every code point but the controls
// and the surrogates.
bool nameable(char32_t ch) {
    return ch == U'\r' || ch == U'\t' || ch == U'\b' ||
           (ch >= 0x20 && ch <= 0x10ffff && ch != 0x7f && !(ch >= 0xd800 && ch <= 0xdfff));
}

// What a spare keycode was bound to: one character, or two (the second with Shift), with
// the key type that reads them that way.
struct spare_row {
    KeySym syms[2] = {NoSymbol, NoSymbol};
    int count = 0;
    int type = XkbOneLevelIndex;
};

bool still_bound(XkbDescPtr x, int code, const spare_row& row) {
    if (XkbKeyNumGroups(x, code) != 1 || XkbKeyGroupWidth(x, code, 0) != row.count ||
        XkbKeyKeyTypeIndex(x, code, 0) != row.type)
        return false;
    for (int level = 0; level < row.count; ++level) {
        if (XkbKeySymEntry(x, code, level, 0) != row.syms[level])
            return false;
    }
    return true;
}

// The spare keycodes this program has bound, kept until they are given back, and whether
// keys typed with them may still wait to be read by the window they went to. `covering_ping`
// is the ping sent after the last of those keys: its answer says they have all been read.
struct spare_state {
    std::map<int, spare_row> bound;
    bool unread = false;
    Window target = None;
    long last_ping = 0;
    long covering_ping = 0;
};
spare_state& spares() {
    static spare_state state;
    return state;
}

// Where a character sits: its keycode, the keyboard group to lock and the modifiers to hold.
struct key_place {
    KeyCode code = 0;
    int group = 0;
    unsigned int mods = 0;
    bool spare = false;
};

// The keyboard as it is now (XKB's keys, types, modifier keys and state) and, for each
// character it can type, the place that needs the fewest changes: the current group before
// the others, no modifier before Shift before AltGr before both.
struct layout {
    XkbDescPtr xkb = nullptr;
    XkbStateRec state{};
    KeyCode shift_code = 0, level3_code = 0;
    unsigned int shift_mask = 0, level3_mask = 0;
    std::unordered_map<char32_t, key_place> places;  // on the layout's own keys
    std::unordered_map<char32_t, key_place> spare_places;
    std::vector<int> pool;  // keycodes free for binding: empty, or bound by this program

    explicit layout(Display* d) { read(d); }
    ~layout() { clear(); }
    layout(const layout&) = delete;
    layout& operator=(const layout&) = delete;

    void clear() {
        if (xkb)
            XkbFreeKeyboard(xkb, 0, True);
        xkb = nullptr;
        places.clear();
        spare_places.clear();
        pool.clear();
    }

    const key_place* find(char32_t ch) const {
        auto it = places.find(ch);
        if (it != places.end())
            return &it->second;
        it = spare_places.find(ch);
        return it == spare_places.end() ? nullptr : &it->second;
    }
    bool has_own(char32_t ch) const { return places.count(ch) != 0; }

    // The group a key reads while `group` is the keyboard's group; -1 for a key without any.
    int key_group(int code, int group) const {
        int n = XkbKeyNumGroups(xkb, code);
        if (n == 0)
            return -1;
        if (group < n)
            return group;
        unsigned char info = XkbKeyGroupInfo(xkb, code);
        switch (XkbOutOfRangeGroupAction(info)) {
            case XkbRedirectIntoRange: {
                int g = XkbOutOfRangeGroupNumber(info);
                return g < n ? g : 0;
            }
            case XkbClampIntoRange:
                return n - 1;
            default:
                return group % n;
        }
    }
    // The level a key's type gives for the modifiers `mods` in the key's group.
    int level_of(int code, int group, unsigned int mods) const {
        XkbKeyTypePtr type = XkbKeyKeyType(xkb, code, group);
        unsigned int effective = mods & type->mods.mask;
        for (int i = 0; i < type->map_count; ++i) {
            const XkbKTMapEntryRec& e = type->map[i];
            if (e.active && e.mods.mask == effective)
                return e.level;
        }
        return 0;
    }

    void read(Display* d) {
        clear();
        xkb = XkbGetMap(d, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
        XkbGetState(d, XkbUseCoreKbd, &state);
        if (!xkb || !xkb->map)
            return;
        spare_state& sp = spares();
        int groups = 1;
        for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
            groups = std::max(groups, static_cast<int>(XkbKeyNumGroups(xkb, code)));
            KeySym first = XkbKeyNumGroups(xkb, code) ? XkbKeySymEntry(xkb, code, 0, 0) : 0;
            unsigned char mod = xkb->map->modmap ? xkb->map->modmap[code] : 0;
            if ((first == XK_Shift_L || first == XK_Shift_R) && (mod & ShiftMask) && !shift_code) {
                shift_code = static_cast<KeyCode>(code);
                shift_mask = ShiftMask;
            }
            if (first == XK_ISO_Level3_Shift && mod && !level3_code) {
                level3_code = static_cast<KeyCode>(code);
                level3_mask = mod;
            }
        }
        // A keycode this program bound that still carries its characters is free for the
        // next binding; one that a layout change has given another meaning is forgotten.
        for (auto it = sp.bound.begin(); it != sp.bound.end();) {
            if (it->first >= xkb->min_key_code && it->first <= xkb->max_key_code &&
                still_bound(xkb, it->first, it->second))
                ++it;
            else
                it = sp.bound.erase(it);
        }
        // The first empty keycode stays free: other programs that type through XTest
        // (xdotool, on-screen keyboards) bind the characters they lack there.
        bool left_one = false;
        for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
            if (sp.bound.count(code)) {
                pool.push_back(code);
            } else if (XkbKeyNumGroups(xkb, code) == 0) {
                if (left_one)
                    pool.push_back(code);
                left_one = true;
            }
        }
        std::vector<unsigned int> combos = {0};
        if (shift_code)
            combos.push_back(shift_mask);
        if (level3_code) {
            combos.push_back(level3_mask);
            if (shift_code)
                combos.push_back(shift_mask | level3_mask);
        }
        std::vector<int> group_order = {std::min(static_cast<int>(state.group), groups - 1)};
        for (int g = 0; g < groups; ++g) {
            if (g != group_order[0])
                group_order.push_back(g);
        }
        const unsigned int locked = state.locked_mods;
        for (int g : group_order) {
            for (unsigned int combo : combos) {
                for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
                    int kg = key_group(code, g);
                    if (kg < 0)
                        continue;
                    int level = level_of(code, kg, combo | locked);
                    if (level >= XkbKeyGroupWidth(xkb, code, kg))
                        continue;
                    char32_t ch = char_of(XkbKeySymEntry(xkb, code, level, kg));
                    if (!ch)
                        continue;
                    bool spare = sp.bound.count(code) != 0;
                    auto& table = spare ? spare_places : places;
                    table.emplace(ch, key_place{static_cast<KeyCode>(code), g, combo, spare});
                }
            }
        }
    }
};

void press(Display* d, KeyCode code, bool down) {
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
}

// Releases every key still held down: the Ctrl or Shift of the click that chose the entry
// would change the typed characters, and the Enter that chose it from the keyboard would
// swallow the first Enter of the text (a press of a key that is already down is lost).
void release_held_keys(Display* d) {
    char keys[32];
    XQueryKeymap(d, keys);
    for (int code = 8; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8)))
            press(d, static_cast<KeyCode>(code), false);
    }
}

// The window that gets the typed keys: the focus, or the ancestor that speaks the window
// manager's protocols.
Window focus_window(Display* d) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == PointerRoot ? None : focus;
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

// Whether the window `w` still exists; asked through XCB, whose reply carries the error,
// so a window closed since the keys were typed is told apart from one that keeps silent.
bool window_exists(Display* d, Window w) {
    xcb_connection_t* c = XGetXCBConnection(d);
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

// Returns once the window the spare keys went to has read them. A window that does not
// answer pings gets a moment instead; a window that is gone has nothing left to read. False
// when the window does not answer within `limit_ms`.
bool wait_until_read(Display* d, long limit_ms) {
    spare_state& sp = spares();
    XSync(d, False);
    if (!sp.unread)
        return true;
    if (sp.target && !window_exists(d, sp.target)) {
        sp.unread = false;
        return true;
    }
    Display* l = ping_listener(d);
    if (!l || !sp.target || !send_ping(d, l, sp.target)) {
        pause_ms(150);
        sp.unread = false;
        return true;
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
            !window_exists(d, sp.target)) {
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

void write_journal(Display* d, const std::map<int, spare_row>& rows) {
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
    std::rename(part.c_str(), path.c_str());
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

// Writes the rows into the spare keycodes (a row without characters empties its key), in one
// change of the keyboard mapping: the keys between them are written back as they are.
bool write_spares(Display* d, const std::map<int, spare_row>& rows) {
    if (rows.empty())
        return true;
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
    bool ok = XkbChangeMap(d, x, &changes);
    XkbFreeKeyboard(x, 0, True);
    XSync(d, False);
    return ok;
}

// Binds the spare keycodes to the characters that the layout lacks, in the order the text
// needs them from `from` on, as many as the spares hold: a letter with its other case on a
// key of its own, other characters two to a key (the second with Shift). Keys typed with
// the spares before are read by their window first, so none changes under a key not yet read.
bool bind_spares(Display* d, layout& lay, const std::vector<char32_t>& text, std::size_t from) {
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
        if (lay.has_own(ch) || covered.count(ch) || !nameable(ch))
            continue;
        KeySym sym = keysym_for(ch), lower = sym, upper = sym;
        XConvertCase(sym, &lower, &upper);
        if (lower != upper && char_of(lower) && char_of(upper)) {
            if (rows.size() >= lay.pool.size())
                break;
            spare_row row;
            row.syms[0] = lower;
            row.syms[1] = upper;
            row.count = 2;
            row.type = XkbAlphabeticIndex;
            rows.push_back(row);
            covered[char_of(lower)] = covered[char_of(upper)] = true;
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
        change[lay.pool[i]] = rows[i];
    // Noted before they are bound: a kill in between leaves a note too many, never too few.
    std::map<int, spare_row> noted = sp.bound;
    for (const auto& [code, row] : change)
        noted[code] = row;
    write_journal(d, noted);
    if (!write_spares(d, change))
        return false;
    for (const auto& [code, row] : change)
        sp.bound[code] = row;
    lay.read(d);
    return true;
}

}  // namespace

bool type_keys_x11(void* display, const std::vector<key_action>& keys) {
    auto* d = static_cast<Display*>(display);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!d || !XTestQueryExtension(d, &event, &error, &major, &minor))
        return false;
    int xkb_major = XkbMajorVersion, xkb_minor = XkbMinorVersion;
    if (!XkbLibraryVersion(&xkb_major, &xkb_minor) ||
        !XkbQueryExtension(d, nullptr, &event, &error, &xkb_major, &xkb_minor))
        return false;
    std::vector<char32_t> text;
    text.reserve(keys.size());
    for (const key_action& k : keys) {
        text.push_back(k.what == key_action::type::enter       ? U'\r'
                       : k.what == key_action::type::tab       ? U'\t'
                       : k.what == key_action::type::backspace ? U'\b'
                                                               : k.ch);
    }
    release_held_keys(d);
    XSync(d, False);
    layout lay(d);
    if (!lay.xkb)
        return false;
    // A character that no key and no spare keycode can give: nothing is typed.
    for (char32_t ch : text) {
        if (!lay.has_own(ch) && (lay.pool.empty() || !nameable(ch)))
            return false;
    }
    spare_state& sp = spares();
    const int first_locked = lay.state.locked_group;
    const int first_group = lay.state.group;
    int group = first_group;
    Window target = focus_window(d);
    bool ok = true;
    int since_flush = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const key_place* place = lay.find(text[i]);
        if (!place) {
            if (!bind_spares(d, lay, text, i) || !(place = lay.find(text[i]))) {
                ok = false;
                break;
            }
            group = lay.state.group;
        }
        // The group is locked as a user switches layouts, and given back at the end.
        if (place->group != group) {
            XkbLockGroup(d, XkbUseCoreKbd, static_cast<unsigned int>(place->group));
            group = place->group;
        }
        const bool shift = place->mods & lay.shift_mask;
        const bool level3 = lay.level3_mask && (place->mods & lay.level3_mask);
        if (shift)
            press(d, lay.shift_code, true);
        if (level3)
            press(d, lay.level3_code, true);
        press(d, place->code, true);
        press(d, place->code, false);
        if (level3)
            press(d, lay.level3_code, false);
        if (shift)
            press(d, lay.shift_code, false);
        if (place->spare) {
            sp.unread = true;
            sp.covering_ping = 0;
            sp.target = target;
        }
        if (++since_flush >= 64) {
            XFlush(d);
            since_flush = 0;
        }
    }
    if (group != first_group)
        XkbLockGroup(d, XkbUseCoreKbd, static_cast<unsigned int>(first_locked));
    XSync(d, False);
    return ok;
}

bool press_paste_x11(void* display, bool shift_insert) {
    auto* d = static_cast<Display*>(display);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!d || !XTestQueryExtension(d, &event, &error, &major, &minor))
        return false;
    KeyCode modifier = XKeysymToKeycode(d, shift_insert ? XK_Shift_L : XK_Control_L);
    KeyCode key = XKeysymToKeycode(d, shift_insert ? XK_Insert : XK_v);
    if (!modifier || !key)
        return false;
    release_held_keys(d);
    press(d, modifier, true);
    press(d, key, true);
    press(d, key, false);
    press(d, modifier, false);
    XSync(d, False);
    return true;
}

namespace {

// Empties the spare keycodes that still carry what was bound to them: a layout change may
// have given the others a meaning of their own.
void empty_spares(Display* d, const std::map<int, spare_row>& rows) {
    XkbDescPtr x = XkbGetMap(d, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    std::map<int, spare_row> change;
    if (x && x->map) {
        for (const auto& [code, row] : rows) {
            if (code >= x->min_key_code && code <= x->max_key_code && still_bound(x, code, row))
                change[code] = spare_row{};
        }
    }
    if (x)
        XkbFreeKeyboard(x, 0, True);
    write_spares(d, change);
}

void give_back(Display* d) {
    spare_state& sp = spares();
    empty_spares(d, sp.bound);
    sp.bound.clear();
    sp.unread = false;
    ::unlink(journal_path(d).c_str());
}

}  // namespace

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
    XSync(d, False);
    if (sp.target && !window_exists(d, sp.target)) {
        sp.unread = false;
        return {};
    }
    Display* l = ping_listener(d);
    if (!l || !sp.target || !send_ping(d, l, sp.target))
        return {-1, 150};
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
        if (sp.unread && sp.target && !window_exists(d, sp.target))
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
    ::unlink(journal_path(d).c_str());
}

}  // namespace pastrel
