#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pastrel {

// A native window as the core keeps it: an opaque number, 0 when unset.
struct window_handle {
    std::uintptr_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const window_handle& o) const { return id == o.id; }
    bool operator!=(const window_handle& o) const { return id != o.id; }
};

// One step of typing: a character, a line break, a tab, or a Backspace that erases the
// character before the caret.
struct key_action {
    enum class type { character, enter, tab, backspace };
    type what = type::character;
    char32_t ch = 0;
    bool operator==(const key_action& o) const { return what == o.what && ch == o.ch; }
};

// What the keyboard watcher saw the user type in another program.
struct typed_key {
    enum class type {
        character,  // `ch` was typed ('\n' for Enter, '\t' for Tab)
        backspace,
        reset,  // the caret may have moved: a caret key, a click, another window in front
    };
    type what = type::character;
    char32_t ch = 0;
    bool operator==(const typed_key& o) const { return what == o.what && ch == o.ch; }
};

// What the clipboard held, every format of it, to be given back later. The backend names
// the formats and fills the bytes; the core only keeps the content and hands it back.
struct clipboard_content {
    std::vector<std::pair<std::string, std::string>> formats;  // name, bytes
    // Formats the clipboard held that could not be kept (too large, or their owner did not
    // hand them over in time): giving the content back would lose them.
    std::vector<std::string> left_out;
    bool empty() const { return formats.empty(); }
};

// A key combination that works whichever program is in front.
struct hotkey {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool win = false;  // the Windows key, Super on Linux
    // The key's name: "A".."Z", "0".."9", "F1".."F24", "Space", "Insert", "Delete", "Home",
    // "End", "PageUp", "PageDown", "Up", "Down", "Left", "Right", "Tab", "Enter", or one
    // of the punctuation keys ` - = [ ] \ ; ' , . /
    std::string key;
    bool operator==(const hotkey& o) const {
        return ctrl == o.ctrl && alt == o.alt && shift == o.shift && win == o.win && key == o.key;
    }
};

// How a started program shows its main window.
enum class show_mode { normal, maximised };

}  // namespace pastrel
