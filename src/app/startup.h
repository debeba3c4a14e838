#pragma once

#include "settings/load.h"
#include "state/program.h"

namespace pastrel {

// Connects every control's handler to the program's procedures.
void wire_handlers(program& p);

// The load handler of frmmain: single instance, settings, menu, tray, dates. False when
// the program must end at once (another instance runs).
bool frmmain_load(program& p);
void check_status(program& p);
// Loads the window and runs the event loop until the program ends; the backends' main.
int run_program(platform& plat);

void mnu_exit_click(program& p);
void frmmain_unload(program& p);

}  // namespace pastrel
