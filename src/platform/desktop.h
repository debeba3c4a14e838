#pragma once

#include <cstdint>
#include <string>

namespace pastrel {

// A native window as the core keeps it: an opaque number, 0 when unset.
struct window_handle {
    std::uintptr_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const window_handle& o) const { return id == o.id; }
    bool operator!=(const window_handle& o) const { return id != o.id; }
};

// One step of typing: a character, a line break or a tab.
struct key_action {
    enum class type { character, enter, tab };
    type what = type::character;
    char32_t ch = 0;
    bool operator==(const key_action& o) const { return what == o.what && ch == o.ch; }
};

// How a started program shows its main window.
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

enum class show_mode { normal, maximised };

}  // namespace pastrel
