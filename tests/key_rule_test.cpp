#include <gtest/gtest.h>

#include "expand/key_rule.h"
#include "raw_keys.h"

namespace pastrel {

namespace {

using k = raw_key::type;

matcher_step typed(char32_t c) {
    return {matcher_step::type::character, c};
}
const matcher_step erase{matcher_step::type::erase, 0};
const matcher_step reset{matcher_step::type::reset, 0};
const matcher_step ignore{matcher_step::type::ignore, 0};

// Both desktops' watchers report what they read to this one rule.
TEST(key_rule, each_raw_key_types_erases_resets_or_leaves_the_matcher_alone) {
    struct {
        const char* what;
        raw_key in;
        matcher_step expected;
    } cases[] = {
        // Characters as the layout typed them, Shift and AltGr already applied.
        {"a letter", ch('a'), typed('a')},
        {"a capital, with Shift", ch('A', "s"), typed('A')},
        {"a punctuation mark", ch(';', "s"), typed(';')},
        {"a space", ch(' '), typed(' ')},
        {"a letter beyond ASCII", ch(U'é'), typed(U'é')},
        {"a character beyond the first plane", ch(U'\U0001F600'), typed(U'\U0001F600')},
        // Control characters sent as characters stand for the keys they name.
        {"a carriage return sent as itself", ch('\r'), typed('\n')},
        {"a line feed sent as itself", ch('\n'), typed('\n')},
        {"a tab sent as itself", ch('\t'), typed('\t')},
        {"a backspace sent as itself", ch('\b'), erase},
        {"an escape sent as itself", ch(0x1b), reset},
        {"a delete sent as itself", ch(0x7f), reset},
        {"a C1 control character", ch(0x85), reset},
        {"a lone surrogate", ch(0xd800), reset},
        {"no character at all", ch(0), reset},
        // Chords are commands of the program in front.
        {"Ctrl+C", ch('c', "c"), reset},
        {"Ctrl+Shift+V", ch('V', "cs"), reset},
        {"Alt+F", ch('f', "a"), reset},
        {"Win+E", ch('e', "w"), reset},
        {"Ctrl+Alt+A, with no character of its own", ch('a', "ca"), reset},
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
