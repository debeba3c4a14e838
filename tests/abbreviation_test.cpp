#include <gtest/gtest.h>

#include "expand/abbreviation.h"

namespace pastrel {

namespace {

// Feeds a script to the matcher: '\b' is Backspace, '\x01' a click or a change of window,
// anything else a typed character. Returns each expansion with the position it fired at.
std::vector<std::pair<std::size_t, expansion>> run(abbreviation_matcher& m,
                                                   const std::u32string& keys) {
    std::vector<std::pair<std::size_t, expansion>> out;
    // Backspace and clicks take up a position too: in the case with Backspace in the middle, the
    // space that fires is key 6, though only five characters are left by then.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == U'\b')
            m.backspace();
        else if (keys[i] == U'\x01')
            m.clear();
        else if (std::optional<expansion> e = m.type(keys[i]))
            out.emplace_back(i, *e);
    }
    return out;
}

TEST(abbreviation_test, typed_keys_expand_where_an_abbreviation_ends) {
    using trig = abbreviation_matcher::trigger;
    using result = std::vector<std::pair<std::size_t, expansion>>;
    struct {
        const char* what;
        trig t;
        std::u32string keys;
        result expected;
    } cases[] = {
        {"after a space", trig::boundary, U";sig ", {{4, {0, 5, U" "}}}},
        {"after punctuation, Enter and Tab",
         trig::boundary,
         U";sig, /addr\n;sig\t",
         {{4, {0, 5, U","}}, {11, {1, 6, U"\n"}}, {16, {0, 5, U"\t"}}}},
        {"not before the boundary", trig::boundary, U";sig", {}},
        {"the shorter of two prefixes",
         trig::boundary,
         U";s ;sig ",
         {{2, {2, 3, U" "}}, {7, {0, 5, U" "}}}},
        {"only at the start of a word",
         trig::boundary,
         U"x;sig design sig ",
         {{5, {3, 4, U" "}}, {16, {3, 4, U" "}}}},
        {"case-sensitive", trig::boundary, U";SIG ;Sig ", {}},
        {"Backspace in the middle", trig::boundary, U";sx\big ", {{6, {0, 5, U" "}}}},
        {"Backspace that breaks it", trig::boundary, U";sig\b ", {}},
        // The matcher keeps six characters here: a typo fixed after older characters were
        // let go still leaves the abbreviation at the start of a word when it was one.
        {"Backspace after older characters were let go",
         trig::boundary,
         U"hello /addrx\b ",
         {{13, {1, 6, U" "}}}},
        {"Backspace after older characters of a word were let go",
         trig::boundary,
         U"hello/addrx\b ",
         {}},
        {"Backspace back to a space that was let go",
         trig::boundary,
         U"a bcdefg\b\b\b\b\b\b/addr ",
         {{19, {1, 6, U" "}}}},
        {"Backspace past what is kept", trig::boundary, U"a bcdefg\b\b\b\b\b\b\b/addr ", {}},
        {"a click or a new window in between", trig::boundary, U";s\x01ig ", {}},
        {"a click before it starts a word", trig::boundary, U"abc\x01;sig ", {{8, {0, 5, U" "}}}},
        {"non-ASCII abbreviations",
         trig::boundary,
         U"ßä€ 😀x ",
         {{3, {3, 4, U" "}}, {6, {4, 3, U" "}}}},
        {"immediately", trig::immediate, U"a /addr", {{6, {1, 5, U""}}}},
        {"immediately, the shorter prefix wins", trig::immediate, U";sig", {{1, {2, 2, U""}}}},
    };
    for (const auto& c : cases) {
        abbreviation_matcher m;
        m.set_abbreviations(
            {{";sig", 0}, {"/addr", 1}, {";s", 2}, {"sig", 3}, {"😀x", 4}, {"ßä€", 3}});
        m.set_trigger(c.t);
        EXPECT_EQ(run(m, c.keys), c.expected) << c.what;
    }
}

TEST(abbreviation_test, only_the_last_few_characters_are_kept) {
    abbreviation_matcher m;
    m.set_abbreviations({{";sig", 0}, {"/addr", 1}});
    run(m, U"The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(m.kept(), U"zy dog");  // the longest abbreviation and one character more
    m.clear();
    EXPECT_TRUE(m.kept().empty());
    // Without abbreviations nothing is kept at all.
    abbreviation_matcher none;
    run(none, U"secret");
    EXPECT_TRUE(none.kept().empty());
}

TEST(abbreviation_test, unusable_abbreviations_are_refused_with_a_reason) {
    // An empty answer means usable, any other text is the reason for the refusal. Spaces around an
    // abbreviation are accepted, spaces alone are not.
    EXPECT_EQ(check_abbreviation(";sig"), "");
    EXPECT_EQ(check_abbreviation(" /addr "), "");
    EXPECT_EQ(check_abbreviation(std::string(32, 'a')), "");
    for (const char* bad : {"", "   ", "a\nb", "a\r\nb"})
        EXPECT_NE(check_abbreviation(bad), "") << bad;
    EXPECT_NE(check_abbreviation(std::string(33, 'a')).find("at most 32"), std::string::npos);
    // Characters, not bytes, count: 32 euro signs are allowed.
    std::string euros;
    // A euro sign takes three bytes in UTF-8, so the 32 signs make 96 bytes and would fail a limit
    // counted in bytes.
    for (int i = 0; i < 32; ++i)
        euros += "\xE2\x82\xAC";
    EXPECT_EQ(check_abbreviation(euros), "");
}

}  // namespace

}  // namespace pastrel
