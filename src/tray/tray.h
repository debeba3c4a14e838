#pragma once

#include <functional>

#include "state/program.h"

namespace pastrel {

// Left and right button down and the left double click on the tray icon.
constexpr int tray_left_down = 513;
constexpr int tray_right_down = 516;
constexpr int tray_left_double = 515;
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
// A tray notification with its mouse message code.
void tray_notify(program& p, int code);
// The mouse message code of a click the backend reported.
int tray_code(tray_click click);

}  // namespace pastrel
