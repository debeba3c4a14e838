#pragma once

#include <string>

namespace pastrel {

// The program's version, the one its packages carry ("2.0.0").
const char* program_version();

// What --help prints: every command, its arguments and the exit codes.
std::string usage_text();
// What --version prints.
std::string version_text();
// The manual page, in roff, from the same descriptions as the usage text.
std::string manual_page();

}  // namespace pastrel
