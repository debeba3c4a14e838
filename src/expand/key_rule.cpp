#include "expand/key_rule.h"

namespace pastrel {

namespace {

matcher_step character(char32_t c) {
    return {matcher_step::type::character, c};
}

const matcher_step erase{matcher_step::type::erase, 0};
const matcher_step reset{matcher_step::type::reset, 0};
const matcher_step ignore{matcher_step::type::ignore, 0};

// A character that a key sent as itself carries (a program's SendInput, an on-screen
// keyboard): the control characters that stand for Enter, Tab and Backspace mean those
// keys; any other control character does something the matcher cannot follow.
matcher_step typed_character(char32_t c) {
    switch (c) {
        case U'\r':
        case U'\n':
            return character(U'\n');
        case U'\t':
            return character(U'\t');
        case U'\b':
            return erase;
        default:
            break;
    }
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || (c >= 0xd800 && c < 0xe000) ||
        c > 0x10ffff)
        return reset;
    return character(c);
}

}  // namespace

// Ctrl, Alt and the Windows key make a chord, and a chord is a command of the program in
// front (copy, select all, a word back), whatever the key: its effect on the text is not
// known. Shift only chooses the character, except on Tab, where it goes back a field or
// takes back an indent. The keys that type nothing move the caret or edit in ways the
// matcher cannot follow (Delete, Escape closing a completion list, the function keys);
// a modifier pressed alone changes nothing yet.
matcher_step classify_key(const raw_key& key) {
    const bool chord = key.ctrl || key.alt || key.win;
    switch (key.what) {
        case raw_key::type::character:
            return chord ? reset : typed_character(key.ch);
        case raw_key::type::backspace:
            return chord ? reset : erase;
        case raw_key::type::enter:
            return chord ? reset : character(U'\n');
        case raw_key::type::tab:
            return chord || key.shift ? reset : character(U'\t');
        case raw_key::type::modifier:
            return ignore;
        case raw_key::type::escape:
        case raw_key::type::left:
        case raw_key::type::right:
        case raw_key::type::up:
        case raw_key::type::down:
        case raw_key::type::home:
        case raw_key::type::end:
        case raw_key::type::page_up:
        case raw_key::type::page_down:
        case raw_key::type::delete_key:
        case raw_key::type::insert:
        case raw_key::type::function:
        case raw_key::type::other:
        case raw_key::type::click:
        case raw_key::type::front_changed:
        case raw_key::type::unread:
            return reset;
    }
    return reset;
}

}  // namespace pastrel
