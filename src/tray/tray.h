#pragma once

#include "icon/tray_icon.h"
#include "state/program.h"

namespace pastrel {

// A click on the tray icon: a left press opens the popup, a right press the settings window.
void tray_notify(program& p, tray_click click);
// The store was written, by this program or another: the popup is built again soon, ahead
// of the next click. Several writes in a row build it once.
void store_changed(program& p);
// Builds the popup's entries from the store and hands them to the backend to lay out, so
// that the next click only shows them; nothing while a window of the program is open.
void prepare_popup(program& p);

}  // namespace pastrel
