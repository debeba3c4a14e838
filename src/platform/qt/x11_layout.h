#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

struct xkb_keymap;

namespace pastrel {

// The character a keysym types; 0 for dead keys, function, keypad and modifier keys.
// Return, Tab and BackSpace stand for the line break, the tab and the erase of a text.
char32_t char_of_keysym(std::uint32_t sym);

// The keysym that types `ch` on a key of its own (a spare keycode); 0 when X cannot name it.
std::uint32_t keysym_of_char(char32_t ch);

// Whether X can name `ch` at all: every code point but the controls and the surrogates.
bool nameable_char(char32_t ch);

// The group and the locked modifiers the keyboard has at the moment (X's masks).
struct keyboard_state {
    int group = 0;
    unsigned int locked_mods = 0;
};

// Where a character sits: its keycode, the keyboard group to lock and the modifiers to hold.
// `spare` for a keycode the program has bound itself.
struct key_place {
    unsigned int code = 0;
    int group = 0;
    unsigned int mods = 0;
    bool spare = false;
};

// Which key and which modifiers type each character on a keyboard, read from its XKB keymap
// alone (no X connection): for each character the place that needs the fewest changes.
struct key_layout {
    std::unordered_map<char32_t, key_place> places;  // on the layout's own keys
    std::unordered_map<char32_t, key_place> spare_places;
    std::vector<unsigned int> empty_codes;  // keycodes with no symbol, lowest first
    unsigned int shift_code = 0, level3_code = 0;
    unsigned int shift_mask = 0, level3_mask = 0;

    const key_place* find(char32_t ch) const;
    bool has_own(char32_t ch) const { return places.count(ch) != 0; }
};

// The layout of `keymap` in `state`; the keycodes in `spare_codes` count as spare keys.
key_layout read_key_layout(xkb_keymap* keymap,
                           keyboard_state state,
                           const std::set<unsigned int>& spare_codes = {});

}  // namespace pastrel
