#pragma once

#include "roles/types.h"

namespace pastrel {

// What one key the keyboard watcher reported does to the abbreviation matcher.
struct matcher_step {
    enum class type {
        character,  // `ch` now stands before the caret ('\n' for a line break, '\t' a tab)
        erase,      // the character before the caret was taken back
        reset,      // the caret may have moved: what was typed no longer stands before it
        ignore,     // nothing changed before the caret
    };
    type what = type::ignore;
    char32_t ch = 0;
    bool operator==(const matcher_step& o) const { return what == o.what && ch == o.ch; }
};

// The one rule for both desktops: which keys type a character, which erase one, which
// leave the caret elsewhere and which change nothing.
matcher_step classify_key(const raw_key& key);

}  // namespace pastrel
