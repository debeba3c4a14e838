#pragma once

#include <string>

#include "app/program.h"

namespace pastrel {

extern const char* const wav_filter;  // "Wav Files (*.wav) | *.wav"
void chk_wav_click(program& p);
void cmd_wav_click(program& p);
void cmd_play_click(program& p);
std::string pick_file(program& p, form& f, const std::string& filter, int action);
void play_sound_file(program& p);
// After each delivery: the sound, when chk_wav is checked.
void sound_rule(program& p);

}  // namespace pastrel
