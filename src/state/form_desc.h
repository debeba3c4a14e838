#pragma once

#include "forms/form_build.h"

namespace pastrel {

// The program's windows, one table each.
const form_desc& frmmain_desc();
const form_desc& about_desc();
// The snippet picker: a search box over the list of matching snippets and dates.
const form_desc& picker_desc();

}  // namespace pastrel
