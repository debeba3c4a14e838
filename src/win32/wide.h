#pragma once

#include <string>

namespace pastrel {

// UTF-8 to UTF-16 and back, at the boundary with the W functions.
std::wstring to_wide(const std::string& text);
std::string from_wide(const std::wstring& text);
std::string from_wide(const wchar_t* text, std::size_t length);

}  // namespace pastrel
