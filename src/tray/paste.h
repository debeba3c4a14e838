#pragma once

#include <string>

#include "state/program.h"

namespace pastrel {

// Shown when the window did not take the pasted text in time; the clipboard was given back.
extern const char* const paste_unread_message;
// Shown when the clipboard could not be given back after a paste.
extern const char* const paste_not_restored_message;
// Shown when the clipboard was given back without the formats it could not keep; the
// formats' names follow it.
extern const char* const paste_partly_restored_message;
// How long the paste waits for the window to take the text.
constexpr int paste_wait_ms = 2000;

// The shortest text that Paste It delivers by pasting, from the text of its box: a whole
// number of characters from 0 up (0: every text). Anything else counts as 0.
long paste_threshold(const std::string& text);

// Characters of `text` as the user sees them: UTF-8 code points, a CR LF pair as one.
std::size_t visible_chars(const std::string& text);

// With Type It on, the text goes by Paste It: chk_paste is checked, the text is not empty
// and it has at least as many characters as txt_paste_min asks for.
bool paste_wanted(program& p, const std::string& text);

enum class paste_result {
    pasted,     // the window took the text; the clipboard holds what it held before
    not_taken,  // the paste key went out but nothing read the text; the clipboard is back
    // The clipboard could not be had, or nothing of what it holds could be kept: nothing
    // was pasted and nothing changed.
    not_placed,
};
// Pastes `text` into the window with the focus and gives the clipboard back.
paste_result paste_text(clipboard& clip, user_interface& ui, const std::string& text);

}  // namespace pastrel
