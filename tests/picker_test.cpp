#include <gtest/gtest.h>

#include "picker/filter.h"
#include "picker/picker.h"

namespace pastrel {

namespace {

TEST(picker_test, folding_drops_case_and_accents_of_latin_greek_and_cyrillic) {
    struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Hello WORLD", "hello world"},
        {"Café Crème à la Ñandú", "cafe creme a la nandu"},
        {"Straße Æsir Œuvre Ĳssel", "strasse aesir oeuvre ijssel"},
        {"Łódź Škoda Ďábel", "lodz skoda dabel"},
        {"ΕΛΛΗΝΙΚΆ ώρα ς", "ελληνικα ωρα σ"},
        {"СЪЕШЬ ЁЛКУ", "съешь елку"},
        {"Cafe\xCC\x81", "cafe"},  // e followed by a combining acute accent
        {"日本語 € 😀", "日本語 € 😀"},
        // U+03A2, the unassigned place of a capital final sigma, is no letter to fold.
        {"\xCE\xA2", "\xCE\xA2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fold_for_search(c.text), c.folded) << c.text;
        // Folded text is searched as it is: folding it again changes nothing.
        EXPECT_EQ(fold_for_search(c.folded), c.folded) << c.text;
    }
}

TEST(picker_test, rows_rank_by_where_the_words_match) {
    picker_filter filter({
        {"Signature", "Kind regards,\r\nAlex"},               // 0
        {"Invoice reminder", "Dear customer, your invoice"},  // 1
        {"Address", "1 Main Street"},                         // 2
        {"Reminder to sign", "Please sign the form"},         // 3
        {"Résumé link", "https://example.org/cv"},            // 4
        {"Greeting", "Hello and welcome"},                    // 5
        {"Pre-signed form", "Attached"},                      // 6
        {"Designer notes", "signs and symbols"},              // 7
    });
    struct {
        const char* query;
        std::vector<int> order;
    } cases[] = {
        // Caption start, then a word of the caption, then inside the caption, then the text.
        {"sign", {0, 3, 6, 7}},
        {"rem", {3, 1}},
        {"REMINDER", {3, 1}},
        {"resume", {4}},
        {"RÉSUMÉ", {4}},
        // Every word must match, in any order; the worst word of a row decides.
        {"invoice dear", {1}},
        {"dear invoice", {1}},
        {"sign form", {6, 3}},  // both words in the caption beat one found only in the text
        {"main street", {2}},
        {"regards alex", {0}},
        {"welcome nobody", {}},
        {"zzz", {}},
        // Spaces alone are no query: every row in order.
        {"", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"   ", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter.match(c.query), c.order) << "query '" << c.query << "'";
}

TEST(picker_test, keys_move_the_selection_within_the_shown_rows) {
    std::vector<picker_row> rows;
    for (int i = 0; i < 25; ++i)
        rows.push_back({"Answer " + std::to_string(i), "text " + std::to_string(i)});
    picker_list list(rows, 10);
    using k = picker_key;
    using o = picker_list::outcome;
    struct {
        k key;
        int selected;
        o result;
    } steps[] = {
        {k::up, 0, o::none},         {k::down, 1, o::none},       {k::page_down, 11, o::none},
        {k::page_down, 21, o::none}, {k::page_down, 24, o::none}, {k::down, 24, o::none},
        {k::page_up, 14, o::none},   {k::home, 0, o::none},       {k::end, 24, o::none},
        {k::enter, 24, o::deliver},  {k::escape, 24, o::close},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(list.key(s.key), s.result) << static_cast<int>(s.key);
        EXPECT_EQ(list.selected(), s.selected) << static_cast<int>(s.key);
    }
    EXPECT_EQ(list.chosen(), 24);

    // Each change of the search text selects the best match again.
    list.set_query("answer 2");
    // "2" starts a word of answers 2 and 20 to 24, and stands inside "12".
    EXPECT_EQ(list.shown(), (std::vector<int>{2, 20, 21, 22, 23, 24, 12}));
    EXPECT_EQ(list.selected(), 0);
    list.key(k::down);
    EXPECT_EQ(list.chosen(), 20);
    // Nothing matches: Enter delivers nothing, the keys move nothing.
    list.set_query("zzz");
    EXPECT_EQ(list.selected(), -1);
    EXPECT_EQ(list.key(k::down), o::none);
    EXPECT_EQ(list.key(k::enter), o::none);
    EXPECT_FALSE(list.chosen());
}

}  // namespace

}  // namespace pastrel
