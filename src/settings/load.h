#pragma once

#include "state/program.h"

namespace pastrel {

// Fills `which_list` with the stored captions and the option controls from the store,
// writing defaults for missing or damaged values. False when the store would not keep them.
bool check_settings(program& p, list_box& which_list);
// Tells the user, once per run, that the store refused a change; during start-up
// check_settings leaves this to the end, when the tray icon is there.
void tell_store_unwritable(program& p);

// The defaults written for a missing or damaged option value.
extern const char* const default_wavfile;

}  // namespace pastrel
