#pragma once

#include <windows.h>

#include <string>

namespace pastrel {

// The virtual key of a hotkey's key name ("Insert", "F5", "A", ";"); 0 for a name no key
// of this keyboard has.
UINT hotkey_virtual_key(const std::string& key);
// The key name of a virtual key, as the settings write it; empty for a key a hotkey
// cannot use.
std::string hotkey_key_name(UINT vk);
// The keys that lie in the keyboard's navigation block (marked "extended" in their scan
// codes), so that Insert is not named "Num 0".
bool is_extended_key(UINT vk);

}  // namespace pastrel
