#pragma once

#include <functional>
#include <string>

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

}  // namespace pastrel
