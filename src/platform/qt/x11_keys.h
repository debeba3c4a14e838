#pragma once

#include <vector>

#include "platform/platform.h"

namespace pastrel {

// Types key actions into the window that has the keyboard focus, through XTest on the
// given Xlib display. Each character gets the keycode and the Shift or AltGr level the
// current layout needs; a character the layout lacks is typed through a spare keycode
// bound to it for the moment. False when the display has no XTest.
bool type_keys_x11(void* display, const std::vector<key_action>& keys);

// Gives the spare keycodes bound by typing back their empty mapping.
void restore_spare_keys_x11(void* display);

}  // namespace pastrel
