#pragma once

#include <vector>

#include "roles/platform.h"

namespace pastrel {

// Types key actions into the window that has the keyboard focus, through XTest on the
// given Xlib display. Each character is typed where the layout has it, in any of its groups
// (locked for the moment) and levels (Shift, AltGr); the characters it lacks go through
// spare keycodes, bound several at once. False, with nothing typed, when a character can be
// typed neither way, or when the display has no XTest or XKB; false too when the window
// stops reading its keys while spare keycodes wait to be bound anew.
bool type_keys_x11(void* display, const std::vector<key_action>& keys);

// Presses the paste key through XTest on the given Xlib display: Ctrl+V, or Shift+Insert
// for a terminal. Keys still held are released first. False without XTest or the keys.
bool press_paste_x11(void* display, bool shift_insert);

}  // namespace pastrel
