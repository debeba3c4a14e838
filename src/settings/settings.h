#pragma once

#include "app/program.h"

namespace pastrel {

extern const char* const unsaved_question;

void cmd_ok_click(program& p);
void cmd_cancel_click(program& p);
void cmd_apply_click(program& p);
void chk_typeit_click(program& p);
void chk_value_click(program& p);
void opt_ldate_click(program& p, int index);
void opt_sdate_click(program& p, int index);
void txt_caption_change(program& p);
void txt_text_change(program& p);
void cmd_txt_click(program& p);

// Item editing.
void lst_items_click(program& p);
void cmd_add_click(program& p);
void cmd_save_click(program& p);
// Rewrites every listed item and every option; false when the store did not take it.
bool save_all(program& p);

// Deletion.
void write_all(program& p, const std::string& what_deletec, const std::string& what_deletet);
void cmd_delete_click(program& p);

// Sound.
void chk_wav_click(program& p);
void cmd_wav_click(program& p);
void cmd_play_click(program& p);
std::string pick_file(program& p, form& f, const std::string& filter, int action);
void play_sound_file(program& p);
// After each delivery: the sound, when chk_wav is checked.
void sound_rule(program& p);

// About box.
void about_load(program& p);
void about_query_unload(program& p, bool& cancel, int mode);
void Text1_key_press(program& p, char32_t& key);
void cmdOk_click(program& p);
void centre_form(program& p, form& f);

}  // namespace pastrel
