#pragma once

#include "forms/form_build.h"

namespace pastrel {

// The program's windows, one table each.
const form_desc& frmmain_desc();
const form_desc& about_desc();
// The snippet picker: a search box over the list of matching snippets and dates.
const form_desc& picker_desc();
// The fill-in window: a label and a box for each input or choice field of a template.
const form_desc& fill_desc();
// Rows of the fill-in window; the fields past them keep their defaults.
constexpr int fill_rows = 8;
// Twips from one row's top to the next one's, for a row without a list.
constexpr int fill_row_pitch = 435;

}  // namespace pastrel
