#include <gtest/gtest.h>

#include "expand/key_rule.h"

namespace pastrel {

namespace {

using k = raw_key::type;

matcher_step typed(char32_t c) {
    return {matcher_step::type::character, c};
}
const matcher_step erase{matcher_step::type::erase, 0};
const matcher_step reset{matcher_step::type::reset, 0};
const matcher_step ignore{matcher_step::type::ignore, 0};

// A key with the modifiers named in `mods`: c Ctrl, a Alt, s Shift, w the Windows key.
raw_key key(k what, const char* mods = "", char32_t ch = 0) {
    raw_key r;
    r.what = what;
    r.ch = ch;
    for (const char* m = mods; *m; ++m) {
        r.ctrl |= *m == 'c';
        r.alt |= *m == 'a';
        r.shift |= *m == 's';
        r.win |= *m == 'w';
    }
    return r;
}

raw_key chr(char32_t c, const char* mods = "") {
    return key(k::character, mods, c);
}

raw_key fkey(int number, const char* mods = "") {
    raw_key r = key(k::function, mods);
    r.number = number;
    return r;
}

// Both desktops' watchers report what they read to this one rule.
TEST(key_rule, each_raw_key_types_erases_resets_or_leaves_the_matcher_alone) {
    struct {
        const char* what;
        raw_key in;
        matcher_step expected;
    } cases[] = {
        // Characters as the layout typed them, Shift and AltGr already applied.
        {"a letter", chr('a'), typed('a')},
        {"a capital, with Shift", chr('A', "s"), typed('A')},
        {"a punctuation mark", chr(';', "s"), typed(';')},
        {"a space", chr(' '), typed(' ')},
        {"a letter beyond ASCII", chr(U'é'), typed(U'é')},
        {"a character beyond the first plane", chr(U'\U0001F600'), typed(U'\U0001F600')},
        // Control characters sent as characters stand for the keys they name.
        {"a carriage return sent as itself", chr('\r'), typed('\n')},
        {"a line feed sent as itself", chr('\n'), typed('\n')},
        {"a tab sent as itself", chr('\t'), typed('\t')},
        {"a backspace sent as itself", chr('\b'), erase},
        {"an escape sent as itself", chr(0x1b), reset},
        {"a delete sent as itself", chr(0x7f), reset},
        {"a C1 control character", chr(0x85), reset},
        {"a lone surrogate", chr(0xd800), reset},
        {"no character at all", chr(0), reset},
        // Chords are commands of the program in front.
        {"Ctrl+C", chr('c', "c"), reset},
        {"Ctrl+Shift+V", chr('V', "cs"), reset},
        {"Alt+F", chr('f', "a"), reset},
        {"Win+E", chr('e', "w"), reset},
        {"Ctrl+Alt+A, with no character of its own", chr('a', "ca"), reset},
        // Enter and Backspace, with Shift too; with a chord, a command.
        {"Enter", key(k::enter), typed('\n')},
        {"Shift+Enter", key(k::enter, "s"), typed('\n')},
        {"Ctrl+Enter", key(k::enter, "c"), reset},
        {"Ctrl+Alt+Enter", key(k::enter, "ca"), reset},
        {"Backspace", key(k::backspace), erase},
        {"Shift+Backspace", key(k::backspace, "s"), erase},
        {"Ctrl+Backspace, a word back", key(k::backspace, "c"), reset},
        {"Alt+Backspace, undo", key(k::backspace, "a"), reset},
        {"Ctrl+Alt+Backspace", key(k::backspace, "ca"), reset},
        // Tab types a tab only alone.
        {"Tab", key(k::tab), typed('\t')},
        {"Shift+Tab, a field back", key(k::tab, "s"), reset},
        {"Ctrl+Tab", key(k::tab, "c"), reset},
        {"Alt+Tab", key(k::tab, "a"), reset},
        // Keys that move the caret or edit in ways the matcher cannot follow.
        {"Escape", key(k::escape), reset},
        {"Left", key(k::left), reset},
        {"Right", key(k::right), reset},
        {"Up", key(k::up), reset},
        {"Down", key(k::down), reset},
        {"Shift+Left, a selection", key(k::left, "s"), reset},
        {"Home", key(k::home), reset},
        {"End", key(k::end), reset},
        {"Page Up", key(k::page_up), reset},
        {"Page Down", key(k::page_down), reset},
        {"Delete", key(k::delete_key), reset},
        {"Shift+Insert, a paste", key(k::insert, "s"), reset},
        {"F2", fkey(2), reset},
        {"Alt+F4", fkey(4, "a"), reset},
        {"a key without a character", key(k::other), reset},
        // Modifiers alone change nothing before the caret.
        {"Shift alone", key(k::modifier, "s"), ignore},
        {"Ctrl alone", key(k::modifier, "c"), ignore},
        {"AltGr alone", key(k::modifier, "ca"), ignore},
        {"the Windows key alone", key(k::modifier, "w"), ignore},
        {"a lock key", key(k::modifier), ignore},
        // Events that are not keys.
        {"a click", key(k::click), reset},
        {"another window in front", key(k::front_changed), reset},
        {"keys that could not be read", key(k::unread), reset},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify_key(c.in), c.expected) << c.what;
}

}  // namespace

}  // namespace pastrel
