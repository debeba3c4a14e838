#include "platform/qt/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

#include "platform/qt/x11_spare_keys.h"

namespace pastrel {

namespace {

void press(Display* d, unsigned int code, bool down) {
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
            press(d, static_cast<unsigned int>(code), false);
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
    // A Left press is no character: it stands in the text as 0, which no key types.
    constexpr char32_t left_press = 0;
    std::vector<char32_t> text;
    text.reserve(keys.size());
    for (const key_action& k : keys) {
        text.push_back(k.what == key_action::type::enter       ? U'\r'
                       : k.what == key_action::type::tab       ? U'\t'
                       : k.what == key_action::type::backspace ? U'\b'
                       : k.what == key_action::type::left      ? left_press
                                                               : k.ch);
    }
    KeyCode left_code = XKeysymToKeycode(d, XK_Left);
    release_held_keys(d);
    XSync(d, False);
    typing_layout lay;
    if (!read_typing_layout(d, lay))
        return false;
    // A character that no key and no spare keycode can give: nothing is typed.
    for (char32_t ch : text) {
        if (ch == left_press) {
            if (!left_code)
                return false;
            continue;
        }
        if (!lay.keys.has_own(ch) && (lay.pool.empty() || !nameable_char(ch)))
            return false;
    }
    // The first spare keys are bound before any key is typed: a server that refuses the
    // binding gets nothing, rather than the text up to the first character it lacks.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == left_press || lay.keys.find(text[i]))
            continue;
        if (!bind_spare_keys(d, lay, text, i) || !lay.keys.find(text[i]))
            return false;
        break;
    }
    const int first_locked = lay.locked_group;
    const int first_group = lay.state.group;
    int group = first_group;
    Window target = focus_window(d);
    bool ok = true;
    int since_flush = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == left_press) {
            press(d, left_code, true);
            press(d, left_code, false);
            continue;
        }
        const key_place* place = lay.keys.find(text[i]);
        if (!place) {
            if (!bind_spare_keys(d, lay, text, i) || !(place = lay.keys.find(text[i]))) {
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
        const bool shift = place->mods & lay.keys.shift_mask;
        const bool level3 = lay.keys.level3_mask && (place->mods & lay.keys.level3_mask);
        if (shift)
            press(d, lay.keys.shift_code, true);
        if (level3)
            press(d, lay.keys.level3_code, true);
        press(d, place->code, true);
        press(d, place->code, false);
        if (level3)
            press(d, lay.keys.level3_code, false);
        if (shift)
            press(d, lay.keys.shift_code, false);
        if (place->spare)
            note_spare_key_typed(target);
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

}  // namespace pastrel
