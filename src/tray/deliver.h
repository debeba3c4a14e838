#pragma once

#include "app/program.h"

namespace pastrel {

extern const char* const desktop_message;
// Shown when the target window refused the typed keys and the text went to the clipboard.
extern const char* const refused_message;

// A snippet entry: its text to the clipboard or typed into the remembered window, then the
// sound. Any failure delivers nothing.
void mnu_items_click(program& p, int index);
// The long and short date entries: the chosen date option's caption, delivered the same way.
void mnu_date_click(program& p);
void mnu_sdate_click(program& p);
// Shows the About box modally; the timer stays off while it is open.
void mnu_about_click(program& p);
// Shows the settings window; the timer stays off while it is open.
void mnu_settings_click(program& p);
// The popup closed, with or without a choice: monitoring and window sampling resume.
void resume_timer(program& p);

}  // namespace pastrel
