#pragma once

#include <string>

#include "state/program.h"

namespace pastrel {

constexpr int capture_limit = 30;
constexpr int flash_ticks = 30;

// The 10 ms tick of tim_clip: the icon flash, and one look after the timer was switched on.
void tim_clip_timer(program& p);
// The clipboard changed: new text becomes an item while Monitor is on.
void clipboard_changed(program& p);
// Another window came to the front: remembered for Type It.
void foreground_changed(program& p);
// Stores the copies the store refused before, as far as it takes them now; without `wait`,
// it waits for no lock another program holds.
void store_kept_copies(program& p, bool wait = false);
// Before the menu, the picker, the settings window or the About box shows: the kept copies
// go in if the store takes them now, so no list shows without them; then the timer stops.
void pause_monitor(program& p);
// At the end of the run: stores the kept copies, waiting for the store as a save does, and
// says how many could not be stored.
void store_kept_copies_at_exit(program& p);
// Monitoring starts now, as when the timer first comes on: what the clipboard holds at this
// moment is remembered and not taken; every copy after it is.
void start_monitor(program& p);
// True when a row of lst_items equals `what_item` (spaces trimmed, case-sensitive).
bool check_dupe(program& p, const std::string& what_item);

// Connects tim_clip and the clipboard and window events.
void wire_monitor(program& p);

// The most a copy keeps of its text with "Keep the whole copied text" on: 1 MB.
constexpr std::size_t whole_copy_limit = 1024u * 1024u;

}  // namespace pastrel
