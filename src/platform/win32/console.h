#pragma once

#include <string>
#include <vector>

#include "command/request.h"

namespace pastrel {

// The program's arguments after its name, as UTF-8, read from the wide command line so that
// no character outside the code page is lost.
std::vector<std::string> command_line_arguments();

// Prints a command's answer for whoever started the program: into the file or pipe its
// output goes to (UTF-8), else into the console it was started from (UTF-16), else, with
// neither (a shortcut), in a message box. False when the output could not be written.
bool print_reply(const reply& r);

}  // namespace pastrel
