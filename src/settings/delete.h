#pragma once

#include <string>

#include "settings/dump_file.h"
#include "state/program.h"

namespace pastrel {

// The address users are asked to report a failed delete to.
extern const char* const maker_contact;

// The full path of the dump file, in the user's private folder.
std::string dump_file_path(program& p);

// Writes every item except those whose trimmed caption and text both equal the given ones
// into the dump file. False, after one message, when the file could not be written whole.
bool write_all(program& p, const std::string& what_deletec, const std::string& what_deletet);
// Deletes the selected item and its exact copies, renumbering the rest from 0.
void cmd_delete_click(program& p);

// Loads the list and the menu again from the store, with no row selected, keeping the options
// the screen shows and has not applied yet and the rows added with Add.
void reload_list(program& p);

// Connects Delete.
void wire_delete(program& p);

}  // namespace pastrel
