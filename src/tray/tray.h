#pragma once

#include <functional>

#include "state/program.h"

namespace pastrel {

constexpr int tip_limit = 63;

void add_tray_icon(program& p, const std::string& text);
void set_tray_icon(program& p, tray_picture icon);
void remove_tray_icon(program& p);
// Runs `tell` (a message box) once the event loop runs and the tray host has had a moment
// to dock the new icon; what start-up has to tell comes in order, one box after another.
void tell_once_docked(program& p, std::function<void()> tell);
// One step of the flash after a capture.
void change_icon(program& p);
// The shell restarted; put the icon back as it was.
void readd_tray_icon(program& p);
// A click on the tray icon: a left press opens the popup, a right press the settings window.
void tray_notify(program& p, tray_click click);
// The store was written, by this program or another: the popup is built again soon, ahead
// of the next click. Several writes in a row build it once.
void store_changed(program& p);
// Builds the popup's entries from the store and hands them to the backend to lay out, so
// that the next click only shows them; nothing while a window of the program is open.
void prepare_popup(program& p);

}  // namespace pastrel
