#pragma once

#include <string>

#include "state/program.h"

namespace pastrel {

extern const char* const wav_filter;  // "Wav Files (*.wav) | *.wav"
// The sound check box sets Apply and switches the path box, Browse and Play with it.
void chk_wav_click(program& p);
// Browse: a chosen file becomes the path and enables Apply; a cancel changes nothing.
void cmd_wav_click(program& p);
// Play: the file in the path box, whatever the check box says.
void cmd_play_click(program& p);
// Opens the dialog `action` (1: Open) on the CMDialog1 of `f`; the chosen path, or empty.
std::string pick_file(program& p, form& f, const std::string& filter, int action);

// Connects chk_wav, Browse and Play.
void wire_sound(program& p);

}  // namespace pastrel
