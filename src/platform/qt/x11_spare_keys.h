#pragma once

#include <cstddef>
#include <vector>

#include "platform/qt/x11_layout.h"

namespace pastrel {

// The keyboard of an X display as typing finds it: its layout, with the keycodes this
// program has bound as spare keys, the state to give back, and the keycodes free for binding.
struct typing_layout {
    key_layout keys;
    keyboard_state state;
    int locked_group = 0;
    std::vector<unsigned int> pool;  // empty keycodes (all but the lowest), and those bound here
};

// Reads the keyboard of the given Xlib display as it is now; false without XKB.
bool read_typing_layout(void* display, typing_layout& lay);

// Binds spare keycodes to the characters of `text` from `from` on that the layout lacks, as
// many as the spares hold, once the window has read the keys typed with them before; `lay`
// is read again. False when no spare keycode is free or the window does not read its keys.
bool bind_spare_keys(void* display,
                     typing_layout& lay,
                     const std::vector<char32_t>& text,
                     std::size_t from);

// Notes that a key typed with a spare keycode went to the X window `target`.
void note_spare_key_typed(unsigned long target);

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
