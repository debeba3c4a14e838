#pragma once

#include "state/program.h"

namespace pastrel {

// Takes the path of the team file from the Keyboard tab: a new path is watched and read in
// the background, and the snippets of the earlier file leave the menu.
void apply_team_file(program& p);
// Reads the team file again in the background; the menu and the picker keep showing the
// last good copy meanwhile, and a copy that reads fine replaces it.
void read_team_again(program& p);
// The popup or the picker opens: the file is read again in the background, unless a change
// seen a moment ago is still settling (then it is read once it has).
void look_at_team_file(program& p);
// Puts the last good copy into the menu's team entries, when it is not there yet, and shows
// their separator when own snippets are above them.
void fill_team_menu(program& p);
// Team entry `index` was chosen: its text is delivered as a snippet entry's is.
void mnu_team_click(program& p, int index);
// Shows the message box about the team file that waited for the popup or the picker to
// close, where no balloon could be shown.
void tell_team_problem(program& p);

// Connects the file watch.
void wire_team(program& p);

}  // namespace pastrel
