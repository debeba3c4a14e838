#pragma once

#include <vector>

#include "expand/abbreviation.h"
#include "fields/fill.h"
#include "state/program.h"

namespace pastrel {

// Shown once when the keyboard watcher cannot be started.
extern const char* const watch_failed_message;

// Switches the keyboard watcher on while chk_expand is checked and off otherwise; tells the
// user once when it cannot be started.
void apply_expansion(program& p);
// Stops the watcher for good, as the program ends.
void stop_expansion(program& p);

// A key the watcher reported (what on_typed runs): fed to the matcher as classify_key says,
// and an abbreviation it completes is expanded into the window in front.
void key_typed(program& p, const raw_key& key);
// The window in front may receive an expansion: known, not the shell nor the program's own,
// no password box focused, its program not on the exclusion list of txt_exclude.
bool may_expand_into(program& p, window_handle w);
// The keys of an expansion: `erase` Backspaces, the snippet text typed as Type It types it,
// then the retyped trigger. Nothing at all for an empty text.
std::vector<key_action> expansion_keys(const expansion& e, const std::string& text);
// Sends expansion `e` into the window in front, where it may go, then the sound rule; a
// template is filled first, after the fill-in window when it asks for values.
void expand_abbreviation(program& p, const expansion& e);
// The keys of expansion `e` with `filled` as the snippet's text, the caret left at its
// {{cursor}}, then the sound rule.
void send_expansion(program& p, const expansion& e, const filled_text& filled);

// Connects the watcher's reports; after wire_monitor, whose window handler it extends.
void wire_expander(program& p);

}  // namespace pastrel
