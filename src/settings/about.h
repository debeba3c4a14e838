#pragma once

#include <string>

#include "app/program.h"

namespace pastrel {

void about_load(program& p);
void about_query_unload(program& p, bool& cancel, int mode);
void Text1_key_press(program& p, char32_t& key);
void cmdOk_click(program& p);
void centre_form(program& p, form& f);

}  // namespace pastrel
