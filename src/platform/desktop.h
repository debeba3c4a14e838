#pragma once

#include <cstdint>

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
enum class show_mode { normal, maximised };

}  // namespace pastrel
