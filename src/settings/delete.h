#pragma once

#include <string>

#include "app/program.h"

namespace pastrel {

extern const char* const dump_file_name;  // "dump.ddp"
void write_all(program& p, const std::string& what_deletec, const std::string& what_deletet);
void cmd_delete_click(program& p);

}  // namespace pastrel
