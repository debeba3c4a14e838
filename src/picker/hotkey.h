#pragma once

#include <optional>
#include <string>

#include "roles/types.h"

namespace pastrel {

// Ctrl and Shift with Insert: no program has a common command on it, it needs no AltGr
// (which is Ctrl+Alt on many layouts), and it is on both desktops' keyboards.
extern const char* const default_hotkey;

// "Ctrl+Shift+Insert" to a combination, names in any case; nothing when the text names no
// key, an unknown key, or a key without Ctrl, Alt or the Windows key (Shift alone would
// take a letter from every program).
std::optional<hotkey> parse_hotkey(const std::string& text);
// The combination as the settings show and store it: "Ctrl+Alt+Shift+Win+Key".
std::string hotkey_text(const hotkey& h);

}  // namespace pastrel
