#pragma once

#include <string>
#include <vector>

#include "roles/types.h"

namespace pastrel {

class wl_session;

// The XKB keymap that types `keys` on a keyboard of its own: each distinct character (and
// Return, Tab, BackSpace) on a key of its own, from the first keycode on, at most `per_map`
// of them; `codes` gets the keycode of each key action, or 0 past the first per_map.
std::string keymap_for_keys(const std::vector<key_action>& keys,
                            std::size_t per_map,
                            std::vector<unsigned>& codes);

// Types the keys into the native window with the keyboard focus through a virtual keyboard
// whose keymap is made for them, then gives the seat's own keymap back. False, with nothing
// typed, without the compositor's virtual keyboard.
bool type_keys_wl(wl_session& s, const std::vector<key_action>& keys);

// Presses Ctrl+V, or Ctrl+Shift+V for a terminal, through a virtual keyboard.
bool press_paste_wl(wl_session& s, bool terminal);

}  // namespace pastrel
