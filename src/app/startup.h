#pragma once

#include "app/program.h"

namespace pastrel {

// Connects every control's handler to the program's procedures.
void wire_handlers(program& p);

// The load handler of frmmain: single instance, settings, menu, tray, dates. False when
// the program must end at once (another instance runs).
bool frmmain_load(program& p);
// Fills `which_list` with the stored captions and the option controls from the store,
// writing defaults for missing or damaged values. False when the store would not keep them.
bool check_settings(program& p, list_box& which_list);
void check_status(program& p);
// Loads the window and runs the event loop until the program ends; the backends' main.
int run_program(platform& plat);

void mnu_exit_click(program& p);
void frmmain_unload(program& p);

// The defaults written for a missing or damaged option value.
extern const char* const default_wavfile;

}  // namespace pastrel
