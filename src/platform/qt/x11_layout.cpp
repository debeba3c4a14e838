#include "platform/qt/x11_layout.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>

namespace pastrel {

char32_t char_of_keysym(std::uint32_t sym) {
    switch (sym) {
        case XKB_KEY_Return:
            return U'\r';
        case XKB_KEY_Tab:
            return U'\t';
        case XKB_KEY_BackSpace:
            return U'\b';
        default:
            break;
    }
    // The library gives the keypad keys their characters too (KP_1 is "1"), but a keypad key
    // is not a character key to the window: a terminal in application keypad mode turns it
    // into an escape sequence. Dead keys, function and modifier keys type nothing by
    // themselves.
    if (sym >= 0xfe00 && sym < 0x1000000)
        return 0;
    char32_t ch = xkb_keysym_to_utf32(sym);
    return ch < 0x20 || ch == 0x7f ? 0 : ch;
}

bool nameable_char(char32_t ch) {
    return ch == U'\r' || ch == U'\t' || ch == U'\b' ||
           (ch >= 0x20 && ch <= 0x10ffff && ch != 0x7f && !(ch >= 0xd800 && ch <= 0xdfff));
}

std::uint32_t keysym_of_char(char32_t ch) {
    if (!nameable_char(ch))
        return 0;
    if (ch == U'\r')
        return XKB_KEY_Return;
    if (ch == U'\t')
        return XKB_KEY_Tab;
    if (ch == U'\b')
        return XKB_KEY_BackSpace;
    // The library's keysym: Latin-1 as itself, the older named keysyms where one exists
    // (EuroSign, Cyrillic_ya), the Unicode keysym otherwise. It names no keysym for the
    // noncharacters (U+FDD0, U+FFFE); those still have their Unicode keysym.
    std::uint32_t sym = xkb_utf32_to_keysym(ch);
    if (sym == XKB_KEY_NoSymbol || char_of_keysym(sym) != ch)
        sym = 0x01000000 | static_cast<std::uint32_t>(ch);
    return sym;
}

const key_place* key_layout::find(char32_t ch) const {
    auto it = places.find(ch);
    if (it != places.end())
        return &it->second;
    it = spare_places.find(ch);
    return it == spare_places.end() ? nullptr : &it->second;
}

namespace {

struct state_deleter {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
using state_ptr = std::unique_ptr<xkb_state, state_deleter>;

xkb_keysym_t first_keysym(xkb_keymap* keymap, xkb_keycode_t code) {
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_num_layouts_for_key(keymap, code) == 0 ||
        xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) < 1)
        return XKB_KEY_NoSymbol;
    return syms[0];
}

// The modifiers a key sets while it is held, as the keyboard's actions give them.
unsigned int mods_of_key(xkb_keymap* keymap, xkb_keycode_t code) {
    state_ptr s(xkb_state_new(keymap));
    if (!s)
        return 0;
    xkb_state_update_key(s.get(), code, XKB_KEY_DOWN);
    return xkb_state_serialize_mods(s.get(), XKB_STATE_MODS_DEPRESSED);
}

}  // namespace

// Every key is asked for what it types in every group, with no modifier, Shift, AltGr and
// both held, over the modifiers locked at the moment (Caps Lock gives the capitals without
// Shift). The first place found wins, so the order is the order of preference: the current
// group before the others, no modifier before Shift before AltGr before both, the lower
// keycode first.
key_layout read_key_layout(xkb_keymap* keymap,
                           keyboard_state kb,
                           const std::set<unsigned int>& spare_codes) {
    key_layout lay;
    if (!keymap)
        return lay;
    // X sends keycodes of one byte: a keymap compiled for the evdev codes names higher ones.
    const xkb_keycode_t min = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap), 8);
    const xkb_keycode_t max = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    int groups = 1;
    for (xkb_keycode_t code = min; code <= max; ++code) {
        const int n = static_cast<int>(xkb_keymap_num_layouts_for_key(keymap, code));
        groups = std::max(groups, n);
        if (n == 0) {
            lay.empty_codes.push_back(code);
            continue;
        }
        const xkb_keysym_t first = first_keysym(keymap, code);
        if ((first == XKB_KEY_Shift_L || first == XKB_KEY_Shift_R) && !lay.shift_code) {
            const unsigned int mods = mods_of_key(keymap, code);
            if (mods & 1u) {  // X's Shift
                lay.shift_code = code;
                lay.shift_mask = 1u;
            }
        }
        if (first == XKB_KEY_ISO_Level3_Shift && !lay.level3_code) {
            if (const unsigned int mods = mods_of_key(keymap, code)) {
                lay.level3_code = code;
                lay.level3_mask = mods;
            }
        }
    }
    std::vector<unsigned int> combos = {0};
    if (lay.shift_code)
        combos.push_back(lay.shift_mask);
    if (lay.level3_code) {
        combos.push_back(lay.level3_mask);
        if (lay.shift_code)
            combos.push_back(lay.shift_mask | lay.level3_mask);
    }
    std::vector<int> group_order = {std::clamp(kb.group, 0, groups - 1)};
    for (int g = 0; g < groups; ++g) {
        if (g != group_order[0])
            group_order.push_back(g);
    }
    state_ptr s(xkb_state_new(keymap));
    if (!s)
        return lay;
    for (int g : group_order) {
        for (unsigned int combo : combos) {
            xkb_state_update_mask(s.get(), combo, 0, kb.locked_mods, 0, 0,
                                  static_cast<xkb_layout_index_t>(g));
            for (xkb_keycode_t code = min; code <= max; ++code) {
                const xkb_layout_index_t kg = xkb_state_key_get_layout(s.get(), code);
                if (kg == XKB_LAYOUT_INVALID)
                    continue;
                const xkb_level_index_t level = xkb_state_key_get_level(s.get(), code, kg);
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap, code, kg, level, &syms) != 1)
                    continue;
                const char32_t ch = char_of_keysym(syms[0]);
                if (!ch)
                    continue;
                const bool spare = spare_codes.count(code) != 0;
                auto& table = spare ? lay.spare_places : lay.places;
                table.emplace(ch, key_place{code, g, combo, spare});
            }
        }
    }
    return lay;
}

}  // namespace pastrel
