#pragma once

#include <string>
#include <vector>

#include "app/program.h"

namespace pastrel {

// The key actions that type `text` as written: one per character, one Enter for each
// line break (CR LF, CR or LF), Tab for a tab.
std::vector<key_action> text_to_keys(const std::string& text);

// Types `text` into the window that has the focus; false when the system refused it.
bool type_text(program& p, const std::string& text);
void type_char(program& p, char32_t c);
void get_win_dir(program& p);
// The demonstration text of the Test It run.
std::string demo_text();
void cmd_text_click(program& p);

}  // namespace pastrel
