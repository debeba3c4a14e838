#pragma once

#include "state/program.h"

namespace pastrel {

// Export: every stored snippet, in menu order, into a snippet file the user names.
void cmd_export_click(program& p);
// Import: the snippets of a snippet file that are not stored yet are added to the list, all
// of them or, when anything is wrong with the file or the store, none; the user is told
// how many were added and how many were there already.
void cmd_import_click(program& p);

// Browse for the team file: the chosen path goes into the team file box, to be applied.
void cmd_team_click(program& p);

// Connects Export, Import and the team file's Browse button.
void wire_exchange(program& p);

}  // namespace pastrel
