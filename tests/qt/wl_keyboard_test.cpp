#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "forms/text.h"
#include "platform/qt/wl_keyboard.h"
#include "typing/typing.h"

namespace pastrel {

namespace {

struct context_deleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct keymap_deleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};

// What a compositor does with the keymap: compiles it, then reads the key of each action
// with no modifier held.
std::u32string typed_by(const std::vector<key_action>& keys, std::size_t per_map) {
    static std::unique_ptr<xkb_context, context_deleter> ctx(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    std::vector<unsigned> codes;
    const std::string text = keymap_for_keys(keys, per_map, codes);
    std::unique_ptr<xkb_keymap, keymap_deleter> k(xkb_keymap_new_from_string(
        ctx.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    EXPECT_TRUE(k) << text;
    std::u32string out;
    if (!k)
        return out;
    for (unsigned code : codes) {
        if (!code)
            break;
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(k.get(), code, 0, 0, &syms) != 1)
            return out + U'?';
        const xkb_keysym_t sym = syms[0];
        out += sym == XKB_KEY_Return      ? U'\n'
               : sym == XKB_KEY_Tab       ? U'\t'
               : sym == XKB_KEY_BackSpace ? U'\b'
                                          : static_cast<char32_t>(xkb_keysym_to_utf32(sym));
    }
    return out;
}

std::string utf8_of(const std::u32string& t) {
    std::string out;
    for (char32_t c : t)
        append_utf8(out, c);
    return out;
}

}  // namespace

// Every character of a text, on any layout, has a key of its own in the keymap made for it,
// typed without a modifier; Caps Lock or Shift would change none of them.
TEST(wl_keyboard_test, the_keymap_made_for_a_text_types_every_character_of_it) {
    const std::u32string texts[] = {
        U"Kind regards, Zoë € — ok",
        U"Съешь же ещё этих мягких булок\nΑΒΓ αβγ 日本語 한국어 😀 ✓\ttab",
        U"AaBb ÄäÖö ßẞ",
    };
    for (const std::u32string& t : texts) {
        const std::string utf8 = utf8_of(t);
        EXPECT_EQ(typed_by(text_to_keys(utf8), 240), t);
    }
}

// More distinct characters than one keymap holds: the first part has its keys, the rest
// waits for the next keymap, and no key stands for a character it does not type.
TEST(wl_keyboard_test, a_text_with_more_characters_than_a_keymap_holds_goes_in_parts) {
    std::string utf8 = "abcdefghij";
    std::vector<unsigned> codes;
    keymap_for_keys(text_to_keys(utf8), 4, codes);
    ASSERT_EQ(codes.size(), 10u);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0u), 6);
    EXPECT_EQ(typed_by(text_to_keys(utf8), 4), U"abcd");
    EXPECT_EQ(typed_by(text_to_keys("abcabcxyz"), 3), U"abcabc");
}

}  // namespace pastrel
