#pragma once

#include <string>
#include <vector>

namespace pastrel {

extern const char* const dump_file_name;  // "dump.ddp"

// One record of the dump file.
struct dump_record {
    std::string caption;
    std::string text;
    std::string abbreviation = {};  // written as a third field only when there is one
    bool fields = false;            // "Fill in fields": a fourth field, after the third
    bool operator==(const dump_record& o) const {
        return caption == o.caption && text == o.text && abbreviation == o.abbreviation &&
               fields == o.fields;
    }
};
// Writes the records and the closing mark; raises a numbered error when any write fails.
void write_dump_file(const std::string& path, const std::vector<dump_record>& records);
// Reads a dump file back; raises error 321 when it is damaged or was never finished.
std::vector<dump_record> read_dump_file(const std::string& path);
// Removes the dump file, if there is one.
void remove_dump_file(const std::string& path);

}  // namespace pastrel
