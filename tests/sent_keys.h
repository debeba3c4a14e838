#pragma once

#include <string>
#include <vector>

#include "forms/text.h"
#include "roles/types.h"

namespace pastrel {

// The keys sent, as text: Backspace '\b', Enter '\n', Tab '\t', Left '<', each character as
// itself (the texts of the tests that read it hold no '<').
inline std::string render(const std::vector<key_action>& keys) {
    std::string out;
    for (const key_action& k : keys) {
        switch (k.what) {
            case key_action::type::backspace:
                out += '\b';
                break;
            case key_action::type::enter:
                out += '\n';
                break;
            case key_action::type::tab:
                out += '\t';
                break;
            case key_action::type::left:
                out += '<';
                break;
            case key_action::type::character:
                append_utf8(out, k.ch);
                break;
        }
    }
    return out;
}

}  // namespace pastrel
