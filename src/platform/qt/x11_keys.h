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

// Gives the spare keycodes bound by typing back their empty mapping, in one change, once
// the window typed into has read its keys (or has not answered for a second). One empty
// keycode is never bound, so other programs can still type what their layout lacks.
void restore_spare_keys_x11(void* display);

// Giving the spare keycodes back without waiting on the window's thread: start asks the
// window typed into to answer once it has read its keys, and says for how long at most to
// wait (0: not at all) and which socket brings the answer (-1: none). finish reads that
// socket and gives the keycodes back once the keys are read, or when `timed_out`; true
// when nothing is left to give back.
struct spare_release {
    int fd = -1;
    int wait_ms = 0;
};
spare_release start_spare_release_x11(void* display);
bool finish_spare_release_x11(void* display, bool timed_out);

// The keycodes bound at any moment are noted in the private folder; a start after a kill
// gives back those that still carry what was bound.
void reclaim_spare_keys_x11(void* display);

}  // namespace pastrel
