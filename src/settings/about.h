#pragma once

#include "state/program.h"

namespace pastrel {

// Load handler of FrmAproposA, run each time the box is shown: caption, centring, focus on OK.
void about_load(program& p);
// Refuses the user's own close (close box, Close, Alt+F4); any other unload goes ahead.
void about_query_unload(program& p, bool& cancel, int mode);
// A key typed into the address field is discarded and the focus moves to OK.
void Text1_key_press(program& p, char32_t& key);
// Unloads the box, which ends its modal showing.
void cmdOk_click(program& p);
// Places `f` with its whole window, frame included, in the middle of the screen.
void centre_form(program& p, form& f);

// Connects the About box.
void wire_about(program& p);

}  // namespace pastrel
