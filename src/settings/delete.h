#pragma once

#include <string>
#include <vector>

#include "app/program.h"

namespace pastrel {

extern const char* const dump_file_name;  // "dump.ddp"
// The address users are asked to report a failed delete to.
extern const char* const maker_contact;

// The full path of the dump file, in the user's private folder.
std::string dump_file_path(program& p);

// Writes every item except those whose trimmed caption and text both equal the given ones
// into the dump file. False, after one message, when the file could not be written whole.
bool write_all(program& p, const std::string& what_deletec, const std::string& what_deletet);
// Deletes the selected item and its exact copies, renumbering the rest from 0.
void cmd_delete_click(program& p);

// One record of the dump file.
struct dump_record {
    std::string caption;
    std::string text;
    bool operator==(const dump_record& o) const { return caption == o.caption && text == o.text; }
};
// Writes the records and the closing mark; raises a numbered error when any write fails.
void write_dump_file(const std::string& path, const std::vector<dump_record>& records);
// Reads a dump file back; raises error 321 when it is damaged or was never finished.
std::vector<dump_record> read_dump_file(const std::string& path);

}  // namespace pastrel
