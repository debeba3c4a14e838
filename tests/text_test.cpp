/*
 * Checks the text helpers for number parsing, trimming, UTF-8 counting and cutting, line breaks
 * and name lists, mostly through tables of input and expected result. The tests share no state and
 * need no store or fixture. Loops name the row at hand in their failures, so one bad row can be
 * told from the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/error.h"
#include "forms/text.h"

namespace pastrel {

namespace {

TEST(text_test, to_number_accepts_decimal_text_with_spaces_only) {
    struct {
        const char* text;
        long value;
    } good[] = {{"0", 0}, {" 42 ", 42}, {"-1", -1}, {"+7", 7}, {"007", 7}};
    for (const auto& c : good)
        EXPECT_EQ(to_number(c.text), c.value) << c.text;

    // A tab is no space here, so "\t3" is refused. The twenty nines exceed a 64-bit long, so
    // overflow has to raise the error too and not yield a clamped value.
    const char* bad[] = {"", "   ", "abc", "1.5", "4x", "-", "\t3", "99999999999999999999", "1 2"};
    for (const char* text : bad) {
        try {
            to_number(text);
            // Reached only if to_number returned; ADD_FAILURE does not leave the loop, so the
            // remaining inputs are still tried.
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const run_error& e) {
            EXPECT_EQ(e.number(), 13) << text;
        }
    }
}

TEST(text_test, trim_removes_spaces_only) {
    EXPECT_EQ(trim("  a b  "), "a b");
    // The outermost characters are a line break and a tab, so even the spaces next to the x stay.
    EXPECT_EQ(trim("\r\n x \t"), "\r\n x \t");
    EXPECT_TRUE(is_blank("    "));
    EXPECT_FALSE(is_blank(" \n "));
}

TEST(text_test, character_counts_and_cuts_respect_utf8) {
    // One character in three bytes: "a€b" is five bytes but three characters, and a cut after two
    // bytes would split it.
    const std::string euro = "\xE2\x82\xAC";
    EXPECT_EQ(char_count("a" + euro + "b"), 3u);
    EXPECT_EQ(first_chars("a" + euro + "b", 2), "a" + euro);
    EXPECT_EQ(first_chars("abc", 10), "abc");
    // A stray byte counts as one character and is kept as it is by a cut.
    EXPECT_EQ(char_count("a\xFF"
                         "b"),
              3u);
    // The length 4 is needed because a plain literal would end at the NUL. The stray byte becomes
    // U+FFFD (three bytes) and the NUL is dropped.
    EXPECT_EQ(clean_utf8(std::string("a\xFF\0b", 4)),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(text_test, every_line_break_becomes_one_lf) {
    // Only CR followed by LF makes a pair; "\n\r" is two breaks.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a\r\nb", "a\nb"},   {"a\rb", "a\nb"},     {"a\nb", "a\nb"},
        {"a\r\rb", "a\n\nb"}, {"a\n\rb", "a\n\nb"}, {"a\r\n\r\nb", "a\n\nb"},
        {"\r\n", "\n"},       {"end\r", "end\n"},   {"", ""},
        {"ä\r\n€", "ä\n€"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lf_line_breaks(c.text), c.expected);
    }
}

TEST(text_test, a_list_of_names_shows_the_first_few_and_counts_the_others) {
    const std::vector<std::string> five{"a", "b", "c", "d", "e"};
    const struct {
        std::size_t given;
        std::size_t shown;
        const char* expected;
    } cases[] = {
        {0, 3, ""},
        {1, 3, "a"},
        {3, 3, "a, b, c"},
        {4, 3, "a, b, c and 1 more"},
        {5, 3, "a, b, c and 2 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<std::string> names(five.begin(), five.begin() + c.given);
        EXPECT_EQ(name_first(names, c.shown), c.expected);
    }
}

// Every check of UTF-8 in the program reads characters through one function: valid
// characters whole, and for broken ones the bytes that belong to them.
TEST(text_test, a_utf8_character_is_measured_and_a_broken_one_told_apart) {
    const struct {
        const char* bytes;
        std::size_t length;
        // Bytes to skip when length is 0; for valid rows it is a filler and not compared.
        // "\xE2\x82" could still begin a character, so both bytes go together, while "\xE0\x80"
        // cannot, so only the first does.
        std::size_t broken;
    } cases[] = {
        {"a", 1, 1},
        {"\xC3\xA4", 2, 1},          // ä
        {"\xE2\x82\xAC", 3, 1},      // €
        {"\xF0\x9F\x98\x80", 4, 1},  // 😀
        {"\xF4\x8F\xBF\xBF", 4, 1},  // U+10FFFF
        {"\xC0\x80", 0, 1},          // overlong
        {"\xE0\x80\x80", 0, 1},      // overlong
        {"\xED\xA0\x80", 0, 1},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 1},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 1},  // no lead byte
        {"\x80", 0, 1},              // a lone continuation
        {"\xE2\x82", 0, 2},          // cut short
        {"\xF0\x9F\x98", 0, 3},      // cut short
        {"\xE2\x82z", 0, 2},         // ended early, the z read again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::size_t broken = 0;
        EXPECT_EQ(utf8_sequence_length(c.bytes, 0, &broken), c.length);
        if (c.length == 0) {
            EXPECT_EQ(broken, c.broken);
        }
    }
}

}  // namespace

}  // namespace pastrel
