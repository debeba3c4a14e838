#pragma once

#include <string>

#include "state/program.h"
#include "fields/date_format.h"

namespace pastrel {

extern const char* const ldate_patterns[2];
extern const char* const sdate_patterns[6];

// Captions the date options with today's date and the two date entries with the choice.
void set_dates(program& p);
// Hides every loaded snippet entry up to menu_top.
void remove_menus(program& p);
// Rebuilds the snippet entries and item_table from the store, unless nothing in the store
// changed since the last complete build, and the team entries from the team file's last
// good copy when a new one came.
void fill_menu(program& p);

}  // namespace pastrel
