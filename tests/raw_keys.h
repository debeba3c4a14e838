#pragma once

#include "roles/types.h"

namespace pastrel {

// A raw key with the modifiers named in `mods`: c Ctrl, a Alt, s Shift, w the Windows key.
inline raw_key key(raw_key::type what, const char* mods = "", char32_t c = 0) {
    raw_key r;
    r.what = what;
    r.ch = c;
    for (const char* m = mods; *m; ++m) {
        r.ctrl |= *m == 'c';
        r.alt |= *m == 'a';
        r.shift |= *m == 's';
        r.win |= *m == 'w';
    }
    return r;
}

// A character the layout typed, with the modifiers named in `mods`.
inline raw_key ch(char32_t c, const char* mods = "") {
    return key(raw_key::type::character, mods, c);
}

// Function key F`number`.
inline raw_key fkey(int number, const char* mods = "") {
    raw_key r = key(raw_key::type::function, mods);
    r.number = number;
    return r;
}

}  // namespace pastrel
