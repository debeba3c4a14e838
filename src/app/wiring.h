#pragma once

#include "app/program.h"

namespace pastrel {

// Each part of the program connects its own controls' handlers.
void wire_delivery(program& p);  // popup entries: snippets, dates, About, Settings
void wire_typing(program& p);    // the Test It button
void wire_sound(program& p);     // chk_wav, Browse, Play
void wire_settings(program& p);  // OK, Cancel, Apply, the check boxes and date options
void wire_editing(program& p);   // the list, Add, the two Save buttons, the editing boxes
void wire_delete(program& p);    // Delete
void wire_monitor(program& p);   // tim_clip and the clipboard and window events
void wire_about(program& p);     // the About box

}  // namespace pastrel
