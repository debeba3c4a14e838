#include "platform/qt/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>

namespace pastrel {

namespace {

// Keysyms of the characters a keymap may list under their legacy name instead of the
// Unicode keysym (0x1000000 + code point).
KeySym keysym_of(char32_t ch) {
    if ((ch >= 0x20 && ch <= 0x7e) || (ch >= 0xa0 && ch <= 0xff))
        return ch;
    if (ch == 0x20ac)
        return XK_EuroSign;
    return 0x01000000 | ch;
}

bool same_char(KeySym listed, char32_t ch) {
    return listed != NoSymbol && (listed == keysym_of(ch) || listed == (0x01000000 | ch));
}

// The keyboard as it is right now: the core mapping and the keycodes of the modifiers.
struct keymap {
    int min_code = 8;
    int max_code = 255;
    int per_code = 0;
    KeySym* syms = nullptr;
    KeyCode shift = 0;
    KeyCode level3 = 0;

    explicit keymap(Display* d) {
        XDisplayKeycodes(d, &min_code, &max_code);
        syms = XGetKeyboardMapping(d, static_cast<KeyCode>(min_code), max_code - min_code + 1,
                                   &per_code);
        shift = XKeysymToKeycode(d, XK_Shift_L);
        level3 = XKeysymToKeycode(d, XK_ISO_Level3_Shift);
        if (!level3)
            level3 = XKeysymToKeycode(d, XK_Mode_switch);
    }
    ~keymap() {
        if (syms)
            XFree(syms);
    }
    keymap(const keymap&) = delete;
    keymap& operator=(const keymap&) = delete;

    KeySym at(int code, int col) const {
        if (!syms || col >= per_code)
            return NoSymbol;
        return syms[(code - min_code) * per_code + col];
    }
    // Mirrors a binding made on the server, so the rest of the text finds it.
    void bind(int code, KeySym plain, KeySym shifted) {
        if (!syms)
            return;
        for (int col = 0; col < per_code; ++col)
            syms[(code - min_code) * per_code + col] = col == 0   ? plain
                                                       : col == 1 ? shifted
                                                                  : NoSymbol;
    }
    bool is_spare(int code) const {
        for (int col = 0; col < per_code; ++col) {
            if (at(code, col) != NoSymbol)
                return false;
        }
        return true;
    }
};

// Where a character sits: its keycode and whether Shift and AltGr are needed.
struct key_place {
    KeyCode code = 0;
    bool shift = false;
    bool level3 = false;
};

// Columns of the core mapping that XKB fills for one group: 0 plain, 1 Shift, 4 AltGr,
// 5 Shift+AltGr. Columns 2 and 3 belong to a second group and need a group switch.
bool find_key(const keymap& map, char32_t ch, key_place& out) {
    static const struct {
        int col;
        bool shift;
        bool level3;
    } levels[] = {{0, false, false}, {1, true, false}, {4, false, true}, {5, true, true}};
    for (const auto& lv : levels) {
        if (lv.level3 && !map.level3)
            continue;
        for (int code = map.min_code; code <= map.max_code; ++code) {
            if (same_char(map.at(code, lv.col), ch)) {
                out = {static_cast<KeyCode>(code), lv.shift, lv.level3};
                return true;
            }
        }
    }
    return false;
}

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

bool caps_lock_on(Display* d) {
    unsigned int state = 0;
    if (XkbGetIndicatorState(d, XkbUseCoreKbd, &state) != Success)
        return false;
    return (state & 1) != 0;
}

bool is_letter(KeySym lower, KeySym upper) {
    return lower != upper && upper != NoSymbol;
}

// A spare keycode bound to `ch` still carries it (a layout switch may have taken it back).
bool still_bound(const keymap& map, int code, char32_t ch) {
    return same_char(map.at(code, 0), ch) || same_char(map.at(code, 1), ch);
}

// Spare keycodes currently bound to a character, by keycode, remembered until restored.
std::map<int, char32_t>& bound_spares() {
    static std::map<int, char32_t> spares;
    return spares;
}

// Binds a spare keycode to `ch`; 0 when there is none. Called only when the keymap lacks
// `ch`, so a keycode bound to it earlier has been taken back by a layout switch since.
KeyCode bind_spare(Display* d, keymap& map, char32_t ch) {
    auto& spares = bound_spares();
    for (auto it = spares.begin(); it != spares.end();) {
        if (still_bound(map, it->first, it->second))
            ++it;
        else
            it = spares.erase(it);
    }
    int chosen = 0;
    for (int code = map.max_code; code >= map.min_code && !chosen; --code) {
        if (map.is_spare(code))
            chosen = code;
    }
    if (!chosen && !spares.empty()) {
        // Every spare is taken: give one of them a new character, once the keys already
        // typed with it have reached the server.
        XSync(d, False);
        chosen = spares.begin()->first;
    }
    if (!chosen)
        return 0;
    // A letter is bound as its small and its capital form, typed with Shift for the capital:
    // the server reads a key that lists one letter twice as that letter's case pair, and
    // would give the small one for a capital without Shift.
    KeySym sym = keysym_of(ch);
    KeySym lower = sym, upper = sym;
    XConvertCase(sym, &lower, &upper);
    std::vector<KeySym> row(static_cast<std::size_t>(std::max(map.per_code, 2)), NoSymbol);
    if (lower != upper) {
        row[0] = lower;
        row[1] = upper;
    } else {
        row[0] = row[1] = sym;
    }
    XChangeKeyboardMapping(d, chosen, static_cast<int>(row.size()), row.data(), 1);
    XSync(d, False);
    map.bind(chosen, row[0], row[1]);
    spares[chosen] = ch;
    return static_cast<KeyCode>(chosen);
}

}  // namespace

bool type_keys_x11(void* display, const std::vector<key_action>& keys) {
    auto* d = static_cast<Display*>(display);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!d || !XTestQueryExtension(d, &event, &error, &major, &minor))
        return false;
    release_held_keys(d);
    keymap map(d);
    bool caps = caps_lock_on(d);
    int since_flush = 0;
    for (const key_action& k : keys) {
        key_place place;
        if (k.what == key_action::type::enter) {
            place.code = XKeysymToKeycode(d, XK_Return);
        } else if (k.what == key_action::type::tab) {
            place.code = XKeysymToKeycode(d, XK_Tab);
        } else if (!find_key(map, k.ch, place)) {
            // Bound now, the character is found where the binding put it (Shift or not).
            if (!bind_spare(d, map, k.ch) || !find_key(map, k.ch, place))
                continue;
        }
        if (!place.code)
            continue;
        // Caps Lock turns the letters over: Shift then gives the small one.
        if (caps && is_letter(map.at(place.code, 0), map.at(place.code, 1)))
            place.shift = !place.shift;
        if (place.shift)
            press(d, map.shift, true);
        if (place.level3)
            press(d, map.level3, true);
        press(d, place.code, true);
        press(d, place.code, false);
        if (place.level3)
            press(d, map.level3, false);
        if (place.shift)
            press(d, map.shift, false);
        if (++since_flush >= 64) {
            XFlush(d);
            since_flush = 0;
        }
    }
    XSync(d, False);
    return true;
}

void restore_spare_keys_x11(void* display) {
    auto* d = static_cast<Display*>(display);
    auto& spares = bound_spares();
    if (!d || spares.empty())
        return;
    keymap map(d);
    std::vector<KeySym> row(static_cast<std::size_t>(std::max(map.per_code, 2)), NoSymbol);
    for (const auto& [code, ch] : spares) {
        // A keycode that a layout switch has given another meaning is left alone.
        if (still_bound(map, code, ch))
            XChangeKeyboardMapping(d, code, static_cast<int>(row.size()), row.data(), 1);
    }
    spares.clear();
    XSync(d, False);
}

}  // namespace pastrel
