#pragma once

#include <string>

#include "state/program.h"

namespace pastrel {

extern const char* const unsaved_question;
// Shown when the store did not take a Save or Apply.
extern const char* const store_refused_message;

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
// The store index row `row` of lst_items stands for; -1 for a row added with Add since the
// last load, and for no row.
int index_of_row(const program& p, int row);
void lst_items_click(program& p);
void cmd_add_click(program& p);
void cmd_save_click(program& p);
// Rewrites every listed item (in list order, at indices 0 up) and every option, then reloads
// the list; false, after a message, when the store did not take it.
bool save_all(program& p);
// save_all, with the selected row taking the edit its boxes hold, as its Save button would
// store it (with the same checks and messages); false when nothing could be stored.
bool save_all_with_edit(program& p);

// Connects OK, Cancel, Apply, the check boxes and the date options.
void wire_settings(program& p);
// Connects the list, Add, the two Save buttons and the editing boxes.
void wire_editing(program& p);

}  // namespace pastrel
