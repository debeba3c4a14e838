#pragma once

#include "icon/tray_icon.h"
#include "state/program.h"

namespace pastrel {

// A click on the tray icon: a left press opens the popup, a right press the settings window.
void tray_notify(program& p, tray_click click);

}  // namespace pastrel
