#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/qt/x11_layout.h"

namespace pastrel {

namespace {

// X's modifier masks as the layouts use them: AltGr is the fifth modifier there.
constexpr unsigned int none = 0, shift = 1, caps = 2, numlock = 0x10, altgr = 0x80;
constexpr unsigned int spare_key = 0;  // as the code of a character the layout lacks

struct context_deleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct keymap_deleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
using keymap_ptr = std::unique_ptr<xkb_keymap, keymap_deleter>;

xkb_context* context() {
    static std::unique_ptr<xkb_context, context_deleter> c(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    return c.get();
}

// The keymap of a layout ("de", "us(dvorak)", "ru,us") on a PC keyboard, compiled once.
xkb_keymap* keymap_of(const std::string& layouts) {
    static std::map<std::string, keymap_ptr> compiled;
    keymap_ptr& k = compiled[layouts];
    if (!k) {
        std::string layout, variant;
        for (std::size_t at = 0; at <= layouts.size();) {
            std::size_t end = std::min(layouts.find(',', at), layouts.size());
            std::string one = layouts.substr(at, end - at);
            std::size_t paren = one.find('(');
            layout += (at ? "," : "") + one.substr(0, paren);
            variant += (at ? "," : "") + (paren == std::string::npos
                                              ? std::string()
                                              : one.substr(paren + 1, one.size() - paren - 2));
            at = end + 1;
        }
        xkb_rule_names names{};
        names.rules = "evdev";
        names.model = "pc105";
        names.layout = layout.c_str();
        names.variant = variant.c_str();
        k.reset(xkb_keymap_new_from_names(context(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    return k.get();
}

const char* mods_name(unsigned int mods) {
    switch (mods) {
        case none:
            return "none";
        case shift:
            return "Shift";
        case altgr:
            return "AltGr";
        case shift | altgr:
            return "Shift+AltGr";
        default:
            return "other";
    }
}

}  // namespace

TEST(x11_layout, each_character_is_typed_on_the_key_and_level_the_layout_gives_it) {
    struct {
        const char* layouts;
        keyboard_state state;
        char32_t ch;
        unsigned int code;  // spare_key: the layout lacks it
        int group;
        unsigned int mods;
    } cases[] = {
        // US: letters in both cases, the keys of a text, symbols on the main keys.
        {"us", {}, U'a', 38, 0, none},
        {"us", {}, U'A', 38, 0, shift},
        {"us", {}, U'@', 11, 0, shift},
        {"us", {}, U'\r', 36, 0, none},
        {"us", {}, U'\t', 23, 0, none},
        {"us", {}, U'\b', 22, 0, none},
        {"us", {}, U' ', 65, 0, none},
        // The keypad's + and * come without a modifier but are not character keys.
        {"us", {}, U'+', 21, 0, shift},
        {"us", {}, U'*', 17, 0, shift},
        {"us", {0, numlock}, U'1', 10, 0, none},
        {"us", {0, numlock}, U'+', 21, 0, shift},
        // Caps Lock on: capitals without Shift, small letters with it; digits unchanged.
        {"us", {0, caps}, U'A', 38, 0, none},
        {"us", {0, caps}, U'a', 38, 0, shift},
        {"us", {0, caps}, U'1', 10, 0, none},
        {"us", {}, U'ä', spare_key, 0, none},
        {"us", {}, U'€', spare_key, 0, none},
        {"us", {}, U'😀', spare_key, 0, none},
        {"us", {}, U'я', spare_key, 0, none},
        // German: letters swapped, AltGr for @ and €, umlauts on keys of their own; the dead
        // accent keys type nothing by themselves.
        {"de", {}, U'z', 29, 0, none},
        {"de", {}, U'y', 52, 0, none},
        {"de", {}, U'@', 24, 0, altgr},
        {"de", {}, U'€', 26, 0, altgr},
        {"de", {}, U'{', 16, 0, altgr},
        {"de", {}, U'ß', 20, 0, none},
        {"de", {}, U'ü', 34, 0, none},
        {"de", {}, U'Ü', 34, 0, shift},
        {"de", {}, U'°', 49, 0, shift},
        {"de", {}, U'´', spare_key, 0, none},
        // French: digits with Shift.
        {"fr", {}, U'a', 24, 0, none},
        {"fr", {}, U'q', 38, 0, none},
        {"fr", {}, U'm', 47, 0, none},
        {"fr", {}, U'&', 10, 0, none},
        {"fr", {}, U'1', 10, 0, shift},
        {"fr", {}, U'é', 11, 0, none},
        {"fr", {}, U'@', 19, 0, altgr},
        // Russian alone: Cyrillic on the letter keys, Latin only through spare keys.
        {"ru", {}, U'я', 52, 0, none},
        {"ru", {}, U'Я', 52, 0, shift},
        {"ru", {}, U'ё', 49, 0, none},
        {"ru", {}, U'.', 61, 0, none},
        {"ru", {}, U'a', spare_key, 0, none},
        // Dvorak: the same characters on other keys.
        {"us(dvorak)", {}, U',', 25, 0, none},
        {"us(dvorak)", {}, U'o', 39, 0, none},
        {"us(dvorak)", {}, U's', 47, 0, none},
        {"us(dvorak)", {}, U';', 52, 0, none},
        {"us(dvorak)", {}, U'[', 20, 0, none},
        {"us(dvorak)", {}, U'-', 48, 0, none},
        // Two groups: the current group first, the other where only it has the character.
        {"ru,us", {0, none}, U'я', 52, 0, none},
        {"ru,us", {0, none}, U'a', 38, 1, none},
        {"ru,us", {0, none}, U'.', 61, 0, none},
        {"ru,us", {1, none}, U'.', 60, 1, none},
        {"ru,us", {1, none}, U'A', 38, 1, shift},
        {"ru,us", {1, none}, U'Я', 52, 0, shift},
        {"ru,us", {1, none}, U'€', spare_key, 0, none},
    };
    for (const auto& c : cases) {
        std::string what = std::string(c.layouts) + ", group " + std::to_string(c.state.group) +
                           ", locked " + std::to_string(c.state.locked_mods) + ", U+" +
                           std::to_string(static_cast<unsigned>(c.ch));
        xkb_keymap* k = keymap_of(c.layouts);
        ASSERT_NE(k, nullptr) << what;
        key_layout lay = read_key_layout(k, c.state);
        const key_place* place = lay.find(c.ch);
        if (c.code == spare_key) {
            EXPECT_EQ(place, nullptr) << what;
            EXPECT_FALSE(lay.has_own(c.ch)) << what;
            EXPECT_TRUE(nameable_char(c.ch)) << what;
            continue;
        }
        ASSERT_NE(place, nullptr) << what;
        EXPECT_EQ(place->code, c.code) << what;
        EXPECT_EQ(place->group, c.group) << what;
        EXPECT_STREQ(mods_name(place->mods), mods_name(c.mods)) << what;
        EXPECT_FALSE(place->spare) << what;
    }
}

TEST(x11_layout, the_modifier_keys_and_the_empty_keycodes_are_found) {
    struct {
        const char* layouts;
        unsigned int level3_code;
    } cases[] = {
        // A PC keyboard's keymap has a level-three key of its own (<LVL3>) below AltGr.
        {"us", 92},
        {"de", 92},
        {"fr", 92},
        {"ru,us", 92},
    };
    for (const auto& c : cases) {
        key_layout lay = read_key_layout(keymap_of(c.layouts), {});
        EXPECT_EQ(lay.shift_code, 50u) << c.layouts;
        EXPECT_EQ(lay.shift_mask, shift) << c.layouts;
        EXPECT_EQ(lay.level3_code, c.level3_code) << c.layouts;
        EXPECT_EQ(lay.level3_mask, altgr) << c.layouts;
        // Keycodes no key of a PC keyboard uses are there to be bound, all of one byte.
        ASSERT_FALSE(lay.empty_codes.empty()) << c.layouts;
        EXPECT_LE(lay.empty_codes.back(), 255u) << c.layouts;
        for (unsigned int code : lay.empty_codes) {
            EXPECT_EQ(xkb_keymap_num_layouts_for_key(keymap_of(c.layouts), code), 0u)
                << c.layouts << " " << code;
        }
    }
}

// A keymap given as text: the US layout with two keys bound as the program binds its spare
// keys (a letter with its capital, two symbols on one key with Shift).
TEST(x11_layout, characters_on_spare_keys_are_told_from_the_layouts_own) {
    const char* text = R"km(xkb_keymap {
        xkb_keycodes { include "evdev" };
        xkb_types { include "complete" };
        xkb_compat { include "complete" };
        xkb_symbols {
            include "pc+us+inet(evdev)"
            key <I250> { type = "ALPHABETIC", [ Cyrillic_ya, Cyrillic_YA ] };
            key <I251> { type = "TWO_LEVEL", [ EuroSign, U2713 ] };
        };
    };)km";
    keymap_ptr k(xkb_keymap_new_from_string(context(), text, XKB_KEYMAP_FORMAT_TEXT_V1,
                                            XKB_KEYMAP_COMPILE_NO_FLAGS));
    ASSERT_NE(k, nullptr);
    struct {
        char32_t ch;
        unsigned int code;
        unsigned int mods;
        bool spare;
    } cases[] = {
        {U'я', 250, none, true},  {U'Я', 250, shift, true}, {U'€', 251, none, true},
        {U'✓', 251, shift, true}, {U'a', 38, none, false},
    };
    key_layout lay = read_key_layout(k.get(), {}, {250, 251});
    for (const auto& c : cases) {
        const key_place* place = lay.find(c.ch);
        ASSERT_NE(place, nullptr) << static_cast<unsigned>(c.ch);
        EXPECT_EQ(place->code, c.code) << static_cast<unsigned>(c.ch);
        EXPECT_STREQ(mods_name(place->mods), mods_name(c.mods)) << static_cast<unsigned>(c.ch);
        EXPECT_EQ(place->spare, c.spare) << static_cast<unsigned>(c.ch);
        EXPECT_EQ(lay.has_own(c.ch), !c.spare) << static_cast<unsigned>(c.ch);
    }
    // Not noted as the program's own, the same keys are the layout's.
    key_layout plain = read_key_layout(k.get(), {});
    EXPECT_TRUE(plain.has_own(U'я'));
    EXPECT_TRUE(plain.spare_places.empty());
}

TEST(x11_layout, keysyms_give_the_characters_they_type) {
    struct {
        std::uint32_t sym;
        char32_t ch;  // 0: types no character by itself
    } cases[] = {
        {XKB_KEY_a, U'a'},
        {XKB_KEY_asciitilde, U'~'},
        {XKB_KEY_eacute, U'é'},      // Latin-1
        {XKB_KEY_ydiaeresis, U'ÿ'},  // the last of Latin-1
        {XKB_KEY_EuroSign, U'€'},    // older named keysyms
        {XKB_KEY_Cyrillic_ya, U'я'},
        {XKB_KEY_Greek_OMEGA, U'Ω'},
        {XKB_KEY_kana_A, U'ア'},
        {XKB_KEY_leftcaret, U'<'},  // a technical keysym the X headers give no character
        {0x100263a, U'☺'},          // Unicode keysyms
        {0x101f600, U'😀'},
        {0x1000041, U'A'},
        {XKB_KEY_Return, U'\r'},  // the keys of a text
        {XKB_KEY_Tab, U'\t'},
        {XKB_KEY_BackSpace, U'\b'},
        {XKB_KEY_KP_1, 0},  // keypad keys are not character keys to the window
        {XKB_KEY_KP_Add, 0},
        {XKB_KEY_KP_Space, 0},
        {XKB_KEY_KP_Enter, 0},
        {XKB_KEY_dead_acute, 0},  // dead keys wait for the next key
        {XKB_KEY_dead_circumflex, 0},
        {XKB_KEY_Shift_L, 0},
        {XKB_KEY_ISO_Level3_Shift, 0},
        {XKB_KEY_F1, 0},
        {XKB_KEY_Escape, 0},
        {XKB_KEY_Delete, 0},
        {XKB_KEY_Linefeed, 0},
        {0x100000a, 0},  // a control character as a Unicode keysym
        {XKB_KEY_NoSymbol, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(char_of_keysym(c.sym), c.ch) << std::hex << c.sym;
}

TEST(x11_layout, every_character_x_can_name_comes_back_from_its_keysym) {
    struct {
        char32_t ch;
        std::uint32_t sym;
    } named[] = {
        {U'a', XKB_KEY_a},       {U'é', XKB_KEY_eacute}, {U'€', XKB_KEY_EuroSign},
        {U'\r', XKB_KEY_Return}, {U'\t', XKB_KEY_Tab},   {U'\b', XKB_KEY_BackSpace},
        {U'😀', 0x101f600},       {U'\uFDD0', 0x100fdd0}, {U'я', XKB_KEY_Cyrillic_ya},
    };
    for (const auto& c : named)
        EXPECT_EQ(keysym_of_char(c.ch), c.sym) << static_cast<unsigned>(c.ch);
    for (char32_t ch :
         {U'\0', U'\n', U'\x1b', U'\x7f', char32_t(0xd800), char32_t(0xdfff), char32_t(0x110000)}) {
        EXPECT_FALSE(nameable_char(ch)) << static_cast<unsigned>(ch);
        EXPECT_EQ(keysym_of_char(ch), 0u) << static_cast<unsigned>(ch);
    }
    int wrong = 0;
    for (char32_t ch = 0; ch <= 0x10ffff; ++ch) {
        if (nameable_char(ch) && char_of_keysym(keysym_of_char(ch)) != ch && ++wrong <= 5)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(ch) << " comes back as "
                          << static_cast<unsigned>(char_of_keysym(keysym_of_char(ch)));
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace pastrel
