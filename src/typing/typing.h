#pragma once

#include <string>
#include <vector>

#include "state/program.h"

namespace pastrel {

extern const char* const test_question;
extern const char* const test_title;  // "Pastrel [Testing Type-It]"

// The key actions that type `text` as written: one per character, one Enter for each
// line break (CR LF, CR or LF), Tab for a tab.
std::vector<key_action> text_to_keys(const std::string& text);

// Sends the keys to the window that has the focus as the program's own: the keyboard
// watcher's reports meanwhile are not taken for the user's typing. False when refused.
bool send_own_keys(program& p, const std::vector<key_action>& keys);
// Types `text` into the window that has the focus, then moves the caret `caret_back`
// characters back; false when the system refused it.
bool type_text(program& p, const std::string& text, std::size_t caret_back = 0);
// Appends `count` Left presses, which take the caret back over that many typed keys.
void add_caret_back(std::vector<key_action>& keys, std::size_t count);
// The demonstration text of the Test It run, its lines ended by CR alone.
std::string demo_text();
// Test It: after a Yes, starts the text editor and types the demonstration into it.
void cmd_text_click(program& p);

// Connects the Test It button.
void wire_typing(program& p);

}  // namespace pastrel
