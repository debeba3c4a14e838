#include <gtest/gtest.h>

#include "picker/filter.h"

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
    };
    for (const auto& c : cases)
        EXPECT_EQ(fold_for_search(c.text), c.folded) << c.text;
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

}  // namespace

}  // namespace pastrel
