#pragma once

#include <string>
#include <vector>

#include "forms/control.h"
#include "platform/ui.h"

namespace pastrel {

// The rules both views of the forms follow, so each backend only draws and makes native
// calls.

// The popup's lines for `entries`, the hidden ones left out; `shown` gets the entry of each
// line, so a chosen line's position finds its entry.
std::vector<popup_item> popup_items(const std::vector<menu_entry*>& entries,
                                    std::vector<menu_entry*>& shown);

// The Open dialog's filter text, description and patterns in turn between bars ("Wav Files
// (*.wav) | *.wav"), as its list of file types: the spaces beside each bar belong to
// neither, several patterns are split at ";", and a description without its patterns is
// dropped.
std::vector<file_filter> parse_file_filter(const std::string& filter);

}  // namespace pastrel
