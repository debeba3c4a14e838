#pragma once

#include "state/program.h"

namespace pastrel {

// Moves the selected row one place up (step -1) or down (step +1) among the rows shown: its
// item and the item of the row it passes change places in the store, and the row stays
// selected. A row added with Add and not saved has no place to move yet.
void move_selected_row(program& p, int step);
// Enables Move up and Move down where the selected row can go.
void show_move_buttons(program& p);

// Leaves in lst_items only the rows whose snippet matches the find box (a row added with Add
// stays), after a load of the list; every row shows while the box is empty.
void narrow_loaded_list(program& p);
// The find box's text changed: the list is narrowed again from what the last load listed.
void txt_find_change(program& p);

// Connects Move up, Move down, Ctrl+Up and Ctrl+Down in the list, and the find box.
void wire_order(program& p);

}  // namespace pastrel
