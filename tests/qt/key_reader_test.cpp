#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../raw_keys.h"
#include "platform/qt/key_reader.h"

namespace pastrel {

namespace {

// X keycodes of a PC keyboard (evdev's codes and 8).
enum keycode : unsigned {
    k_escape = 9,
    k_2 = 11,
    k_acute = 21,
    k_backspace = 22,
    k_tab = 23,
    k_q = 24,
    k_e = 26,
    k_y = 29,
    k_return = 36,
    k_ctrl = 37,
    k_a = 38,
    k_grave = 49,
    k_shift = 50,
    k_alt = 64,
    k_space = 65,
    k_f5 = 71,
    k_kp_enter = 104,
    k_altgr = 108,
    k_home = 110,
    k_left = 113,
    k_delete = 119,
    k_super = 133,
};

// One step: a key tapped, with the modifier keys `held` pressed around it.
struct step {
    unsigned key;
    std::vector<unsigned> held = {};
};

using k = raw_key::type;

std::vector<raw_key> read_keys(key_reader& r, const std::vector<step>& steps) {
    std::vector<raw_key> out;
    auto down = [&](unsigned code) {
        if (std::optional<raw_key> got = r.press(code))
            out.push_back(*got);
        r.update_key(code, true);
    };
    for (const step& s : steps) {
        for (unsigned m : s.held)
            down(m);
        down(s.key);
        r.update_key(s.key, false);
        for (auto it = s.held.rbegin(); it != s.held.rend(); ++it)
            r.update_key(*it, false);
    }
    return out;
}

TEST(key_reader, keys_read_as_the_layout_and_its_modifiers_type_them) {
    struct {
        const char* layout;
        std::vector<step> steps;
        std::vector<raw_key> expected;
    } cases[] = {
        {"us",
         {{k_a}, {k_a, {k_shift}}, {k_2, {k_shift}}, {k_space}},
         {ch('a'), key(k::modifier), ch('A', "s"), key(k::modifier), ch('@', "s"), ch(' ')}},
        {"us",
         {{k_return}, {k_kp_enter}, {k_tab}, {k_backspace}, {k_tab, {k_shift}}},
         {key(k::enter), key(k::enter), key(k::tab), key(k::backspace), key(k::modifier),
          key(k::tab, "s")}},
        // Keys that type nothing, by name.
        {"us",
         {{k_left}, {k_home}, {k_delete}, {k_escape}, {k_f5}},
         {key(k::left), key(k::home), key(k::delete_key), key(k::escape), fkey(5)}},
        // Chords: the key's own character with the modifiers held.
        {"us",
         {{k_a, {k_ctrl}}, {k_a, {k_alt}}, {k_a, {k_super}}, {k_return, {k_ctrl}}, {k_a}},
         {key(k::modifier), ch('a', "c"), key(k::modifier), ch('a', "a"), key(k::modifier),
          ch('a', "w"), key(k::modifier), key(k::enter, "c"), ch('a')}},
        // Modifiers alone are told as modifiers, with those held before them.
        {"us",
         {{k_shift}, {k_ctrl}, {k_altgr}, {k_ctrl, {k_shift}}},
         {key(k::modifier), key(k::modifier), key(k::modifier), key(k::modifier),
          key(k::modifier, "s")}},
        // German: Z and Y change places, Shift and AltGr give the other levels; AltGr is a
        // level of the layout, not a chord.
        {"de",
         {{k_y}, {k_2, {k_shift}}, {k_q, {k_altgr}}, {k_e, {k_altgr}}},
         {ch('z'), key(k::modifier), ch('"', "s"), key(k::modifier), ch('@'), key(k::modifier),
          ch(U'€')}},
        // Dead keys wait for the next key and give one character with it.
        {"de",
         {{k_acute}, {k_e}, {k_acute}, {k_e, {k_shift}}, {k_grave}, {k_a}},
         {ch(U'é'), key(k::modifier), ch(U'É', "s"), ch(U'â')}},
        {"de", {{k_acute}, {k_space}}, {ch('\'')}},
        // A key that types nothing still goes through after a dead key; one that types
        // something and ends no sequence is swallowed with it.
        {"de", {{k_acute}, {k_left}, {k_e}}, {key(k::left), ch('e')}},
        {"de", {{k_acute}, {k_return}, {k_e}}, {ch('e')}},
        // A dead key alone types nothing yet.
        {"de", {{k_acute}}, {}},
    };
    for (const auto& c : cases) {
        key_reader r;
        ASSERT_TRUE(r.set_layout(c.layout)) << c.layout;
        EXPECT_EQ(read_keys(r, c.steps), c.expected) << c.layout;
    }
    // Without dead keys, the same key types its own character.
    key_reader r;
    ASSERT_TRUE(r.set_layout("de", "nodeadkeys"));
    EXPECT_EQ(read_keys(r, {{k_acute}, {k_e}}), (std::vector<raw_key>{ch(U'´'), ch('e')}));
}

// The group the server reports chooses the layout: the second of "us,de" gives the German
// characters, and the first the US ones again.
TEST(key_reader, the_group_reported_chooses_the_layout) {
    key_reader r;
    ASSERT_TRUE(r.set_layout("us,de"));
    EXPECT_EQ(read_keys(r, {{k_y}}), std::vector<raw_key>{ch('y')});
    r.set_state(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(read_keys(r, {{k_y}, {k_q, {k_altgr}}}),
              (std::vector<raw_key>{ch('z'), key(k::modifier), ch('@')}));
    r.set_state(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(read_keys(r, {{k_y}}), std::vector<raw_key>{ch('y')});
    // Shift as the server reports it, without a key seen going down.
    r.set_state(1, 0, 0, 0, 0, 0);
    EXPECT_EQ(read_keys(r, {{k_a}}), std::vector<raw_key>{ch('A', "s")});
}

}  // namespace

}  // namespace pastrel
