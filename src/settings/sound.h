#pragma once

#include <string>

#include "app/program.h"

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
// Plays the path box's file, as it is written, without waiting; an empty path plays nothing.
void play_sound_file(program& p);
// After each delivery: the sound, when chk_wav is checked.
void sound_rule(program& p);

}  // namespace pastrel
