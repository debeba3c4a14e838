#pragma once

#include "exchange/transfer.h"
#include "state/program.h"

namespace pastrel {

// Export: every stored snippet, in menu order, into a snippet file the user names.
void cmd_export_click(program& p);
// Import: the snippets of a snippet file that are not stored yet are added to the list, all
// of them or, when anything is wrong with the file or the store, none; the user is told
// how many were added and how many were there already.
void cmd_import_click(program& p);

// Writes the snippets of a file read for an import to the store, all or none, in one go; the
// new snippets join the list as a capture does.
import_outcome store_imported(program& p, const import_file& read);
// Browse for the team file: the chosen path goes into the team file box, to be applied.
void cmd_team_click(program& p);

// Connects Export, Import and the team file's Browse button.
void wire_exchange(program& p);

}  // namespace pastrel
