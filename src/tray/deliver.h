#pragma once

#include "app/program.h"

namespace pastrel {

extern const char* const desktop_message;

void mnu_items_click(program& p, int index);
void mnu_date_click(program& p);
void mnu_sdate_click(program& p);
void mnu_about_click(program& p);
void mnu_settings_click(program& p);
// The popup closed, with or without a choice: monitoring and window sampling resume.
void resume_timer(program& p);

}  // namespace pastrel
