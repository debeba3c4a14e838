#pragma once

#include <string>

#include "app/program.h"

namespace pastrel {

constexpr int capture_limit = 30;

void tim_clip_timer(program& p);
// True when a row of lst_items equals `what_item` (spaces trimmed, case-sensitive).
bool check_dupe(program& p, const std::string& what_item);

}  // namespace pastrel
