#pragma once

#include "state/program.h"

namespace pastrel {

extern const char* const hotkey_taken_message;  // "... %s ..." names the combination

// The hotkey was pressed: the picker opens at the pointer with every snippet and the two
// dates, its search box empty and focused, and the window that was in front kept as the
// target. The timer stays off while it is open.
void open_picker(program& p);
// The search text changed: the list shows the rows that match, best first, the first one
// selected.
void txt_search_change(program& p);
// Arrows, pages, Home and End move the selection; Enter delivers; Escape closes.
bool txt_search_special_key(program& p, special_key key);
// Delivers the selected row into the target window, as the menu delivers an entry.
void deliver_picked(program& p);
// Closes the picker without delivering anything.
void close_picker(program& p);

// Listens for the hotkey the Keyboard tab shows, or for none when it is switched off; a
// combination that another program holds is reported once, naming it.
void apply_hotkey(program& p);
// The same at start, with the message shown once the event loop runs.
void start_hotkey(program& p);
void chk_hotkey_click(program& p);
void txt_hotkey_change(program& p);

// Connects the picker and the hotkey controls.
void wire_picker(program& p);

}  // namespace pastrel
