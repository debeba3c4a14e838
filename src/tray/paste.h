#pragma once

#include <string>

namespace pastrel {

// The shortest text that Paste It delivers by pasting, from the text of its box: a whole
// number of characters from 0 up (0: every text). Anything else counts as 0.
long paste_threshold(const std::string& text);

}  // namespace pastrel
