/*
 * Checks the text form of a snippet list from both sides: what write_snippet_file produces, and
 * what read_snippet_file accepts, repairs or refuses. Most tests build a file as a string, either
 * with the writer or by hand as JSON, pass it to the reader, and inspect the result's ok flag,
 * error text, snippets and list of snippets that lost NUL characters. Hand-written JSON covers
 * input the writer would not produce. The layout and the version number are compared as literal
 * text, so a change in either shows up here even when a round trip would still succeed.
 */
#include <gtest/gtest.h>

#include "exchange/snippet_file.h"

namespace pastrel {

namespace {

// Round trip: whatever goes through the writer must come back equal from the reader, field by
// field. The samples are chosen for the places where escaping or trimming could lose something.
TEST(snippet_file_test, a_written_file_reads_back_every_character) {
    std::string long_text;
    // 10,000 rounds of ten digits give a text of 100,000 characters, so a length limit or a buffer
    // that is too small would show.
    for (int i = 0; i < 100000 / 10; ++i)
        long_text += "0123456789";
    // Each entry is caption, text, abbreviation. In the second one the text holds a real tab
    // followed by a backslash and the letter n; these two characters must come back as two and not
    // turn into a line break. The fourth has spaces and line breaks at both ends, which must not
    // be trimmed.
    std::vector<snippet> snippets = {
        {"Signature", "Kind regards,\r\nAlex\r\n", ";sig"},
        {"Quotes \" and \\ backslashes", "He said \"hi\"\t\\n is not a line break", ""},
        {"Emoji 😀 €", "Ελληνικά русский 日本語 한국어 😀", "/emo"},
        {"  spaces kept  ", "\n\n leading and trailing \n", ""},
        {"Long", long_text, ""},
        {"-", "-", ""},
    };
    std::string file = write_snippet_file(snippets);
    snippet_file_read r = read_snippet_file(file);
    // Stops here on a refused file, so the reader's own reason is printed and not a long
    // difference between two lists.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.snippets, snippets);
    // An empty list is a valid file too, and differs from the zero-byte file that the next test
    // expects to be refused.
    EXPECT_TRUE(read_snippet_file(write_snippet_file({})).ok);
}

// Every row is refused, and the reason has to fit the first thing a user could act on: not JSON,
// not this kind of file, a version that cannot be read, or the number of the damaged snippet.
TEST(snippet_file_test, damaged_or_foreign_files_are_refused_with_a_reason) {
    // A valid file of two snippets, which the second row cuts in half to get JSON that ends too
    // early.
    std::string good = write_snippet_file({{"A", "a", ""}, {"B", "b", ""}});
    // Some rows also fix which reason wins when several apply. The last one is nothing but spaces,
    // one byte over the limit, so it is not valid JSON either, yet the size must be named. The row
    // with version 0 has a proper format name and list, and is still reported as having no
    // version.
    struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not valid JSON"},
        {"truncated", good.substr(0, good.size() / 2), "not valid JSON"},
        {"not JSON", "Caption,Text\nA,a\n", "not valid JSON"},
        {"invalid UTF-8",
         R"({"format":"pastrel-snippets","version":1,"snippets":[{"caption":"a)"
         "\xFF"
         R"(","text":"x"}]})",
         "not valid JSON"},
        {"another JSON document", R"({"items":[]})", "not a Pastrel snippet file"},
        {"a list at the top", "[1,2,3]", "not a Pastrel snippet file"},
        {"format of the wrong type", R"({"format":7,"version":1,"snippets":[]})",
         "not a Pastrel snippet file"},
        {"no version", R"({"format":"pastrel-snippets","snippets":[]})", "no format version"},
        {"version as text", R"({"format":"pastrel-snippets","version":"1","snippets":[]})",
         "no format version"},
        {"newer version", R"({"format":"pastrel-snippets","version":3,"snippets":[]})",
         "newer Pastrel (format version 3); this version reads format version 2"},
        {"a version too large for a signed number",
         R"({"format":"pastrel-snippets","version":18446744073709551615,"snippets":[]})",
         "newer Pastrel (format version 18446744073709551615)"},
        {"version 0", R"({"format":"pastrel-snippets","version":0,"snippets":[]})",
         "no format version"},
        {"no list", R"({"format":"pastrel-snippets","version":1})", "no list of snippets"},
        {"caption of the wrong type",
         R"({"format":"pastrel-snippets","version":1,"snippets":[{"caption":"A","text":"a"},{"caption":5,"text":"b"}]})",
         "Snippet 2 of the file is damaged: its caption is not text."},
        {"a blank caption",
         R"({"format":"pastrel-snippets","version":1,"snippets":[{"caption":"  ","text":"b"}]})",
         "Snippet 1 of the file is damaged: its caption is blank."},
        {"a caption of NUL characters alone",
         R"({"format":"pastrel-snippets","version":1,"snippets":[{"caption":"\u0000","text":"b"}]})",
         "Snippet 1 of the file is damaged: its caption is blank."},
        {"no caption", R"({"format":"pastrel-snippets","version":1,"snippets":[{"text":"a"}]})",
         "Snippet 1 of the file is damaged: it has no caption."},
        {"no text", R"({"format":"pastrel-snippets","version":1,"snippets":[{"caption":"A"}]})",
         "Snippet 1 of the file is damaged: it has no text."},
        {"an abbreviation of the wrong type",
         R"({"format":"pastrel-snippets","version":1,"snippets":[{"caption":"A","text":"a","abbreviation":[1]}]})",
         "Snippet 1 of the file is damaged: its abbreviation is not text."},
        {"a snippet that is not an object",
         R"({"format":"pastrel-snippets","version":1,"snippets":["A"]})",
         "Snippet 1 of the file is damaged: it is not a snippet"},
        {"too large", std::string(snippet_file_limit + 1, ' '), "larger than 50 MB"},
    };
    for (const auto& c : cases) {
        // The reader reports failure through its result, so one loop can run every row and name
        // the failing one by c.what.
        snippet_file_read r = read_snippet_file(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        // A refused file yields no snippets at all, even if some were good. In the row with the
        // caption 5, snippet 1 is fine and snippet 2 is damaged; handing over snippet 1 would be a
        // partial import.
        EXPECT_TRUE(r.snippets.empty()) << c.what;
        // The reason only has to occur somewhere in the message, so the wording around it may
        // change without touching this table.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
    }
}

// The reader takes what any strict JSON reader takes and refuses the rest: a byte order mark,
// escapes and surrogate pairs, members in any order or given twice (the last counts), values
// of other members nested deeply; never a lone surrogate, a control character in a string, a
// number that overflows a double, or anything after the document.
TEST(snippet_file_test, the_reader_follows_json_exactly) {
    // Builds a version 1 file around a list given as JSON. The second argument lands after the
    // list but inside the outer object, so it must begin with its own comma, as in ,"x":01.
    auto file = [](const std::string& snippets, const std::string& more = "") {
        return R"({"format":"pastrel-snippets","version":1,"snippets":)" + snippets + more + "}";
    };
    // Arrays and objects in turn, 100,000 of each, which makes 200,000 open levels around a single
    // 0. A reader that calls itself once per level could run out of stack here.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "[{\"a\":";
    deep += "0";
    // Closes the levels in reverse order, the object before the array that holds it; otherwise the
    // text would not be JSON and the row would test the wrong thing.
    for (int i = 0; i < 100000; ++i)
        deep += "}]";
    struct {
        const char* what;
        std::string bytes;
        const char* caption;  // of the one snippet read; null: the file is refused
    } cases[] = {
        {"a byte order mark", "\xEF\xBB\xBF " + file(R"([{"caption":"A","text":"a"}])"), "A"},
        {"escapes", file(R"([{"caption":"\"\\\/\b\f\n\r\t\u00e9\u20AC","text":"a"}])"),
         "\"\\/\b\f\n\r\t\xC3\xA9\xE2\x82\xAC"},
        {"a surrogate pair", file(R"([{"caption":"\ud83d\ude00","text":"a"}])"),
         "\xF0\x9F\x98\x80"},
        {"members in another order and space between tokens",
         " {\"snippets\" : [ { \"text\" : \"a\" , \"caption\" : \"A\" } ] ,\n\t\"version\":1,"
         "\r\"format\":\"pastrel-snippets\"} \n",
         "A"},
        {"a member given twice", file(R"([{"caption":"A","text":"a","caption":"B"}])"), "B"},
        {"the list given twice",
         file(R"([{"caption":"A","text":"a"}])", R"(,"snippets":[{"caption":"C","text":"c"}])"),
         "C"},
        {"other members of any kind",
         file(R"([{"caption":"A","text":"a","x":[true,false,null,{"y":-0.5E-3}]}])",
              ",\"big\":1.7976931348623157e308,\"deep\":" + deep),
         "A"},
        {"a lone surrogate", file(R"([{"caption":"\ud83d","text":"a"}])"), nullptr},
        {"a low surrogate first", file(R"([{"caption":"\ude00\ud83d","text":"a"}])"), nullptr},
        {"a line break in a string", file("[{\"caption\":\"A\nB\",\"text\":\"a\"}]"), nullptr},
        {"an overlong UTF-8 form", file("[{\"caption\":\"\xC0\xAF\",\"text\":\"a\"}]"), nullptr},
        {"a UTF-8 surrogate", file("[{\"caption\":\"\xED\xA0\x80\",\"text\":\"a\"}]"), nullptr},
        {"a number that overflows", file(R"([{"caption":"A","text":"a"}])", ",\"x\":1.8e308"),
         nullptr},
        {"a number with a leading zero", file(R"([{"caption":"A","text":"a"}])", ",\"x\":01"),
         nullptr},
        {"a trailing comma", file(R"([{"caption":"A","text":"a"},])"), nullptr},
        {"a second document", file(R"([{"caption":"A","text":"a"}])") + "{}", nullptr},
        {"single quotes", file(R"([{'caption':'A','text':'a'}])"), nullptr},
        {"a version with a fraction",
         R"({"format":"pastrel-snippets","version":1.0,"snippets":[]})", nullptr},
    };
    for (const auto& c : cases) {
        snippet_file_read r = read_snippet_file(c.bytes);
        // Only the refusal counts for these rows, not its wording; the reasons are covered by the
        // test above.
        if (!c.caption) {
            EXPECT_FALSE(r.ok) << c.what;
            continue;
        }
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        // Must hold before the next line indexes the list. For the row with the list given twice
        // it also shows that the second list replaces the first: one snippet, C, and not A and C
        // together.
        ASSERT_EQ(r.snippets.size(), 1u) << c.what;
        EXPECT_EQ(r.snippets[0].caption, c.caption) << c.what;
    }
}

// The written layout is the one every earlier version wrote: two spaces of indent, members by
// name, text as UTF-8 with JSON's escapes, and U+FFFD for bytes that are not UTF-8.
TEST(snippet_file_test, the_writer_keeps_its_layout) {
    // An empty list is written as [] on one line, and the file ends with a line break.
    EXPECT_EQ(write_snippet_file({}),
              "{\n  \"format\": \"pastrel-snippets\",\n  \"snippets\": [],\n  \"version\": 1\n}\n");
    EXPECT_EQ(write_snippet_file({{"A\"\\/", "\x01\b\t\n\f\r\x7F\xC3\xA9", ";a"},
                                  {"bad \xFF\xE2\x82 end", "\xF0\x9F\x98", ""}}),
              "{\n"
              "  \"format\": \"pastrel-snippets\",\n"
              "  \"snippets\": [\n"
              "    {\n"
              "      \"abbreviation\": \";a\",\n"
              "      \"caption\": \"A\\\"\\\\/\",\n"
              "      \"text\": \"\\u0001\\b\\t\\n\\f\\r\x7F\xC3\xA9\"\n"
              "    },\n"
              "    {\n"
              "      \"caption\": \"bad \xEF\xBF\xBD\xEF\xBF\xBD end\",\n"
              "      \"text\": \"\xEF\xBF\xBD\"\n"
              "    }\n"
              "  ],\n"
              "  \"version\": 1\n"
              "}\n");
}

// "Fill in fields" travels as a member of its own, in a file of version 2; a file without
// any template stays version 1, as earlier programs wrote and read it, and a version 1
// file's snippets come with the option off, whatever else it holds.
TEST(snippet_file_test, the_fill_in_option_moves_the_version_up) {
    // The first snippet contains {{date}} with the option off. It is there to show that the option
    // decides, not braces found in the text.
    std::vector<snippet> snippets = {{"Plain", "{{date}} as typed", ""},
                                     {"Template", "Hi {{input:Name}}", ";hi", true}};
    std::string file = write_snippet_file(snippets);
    // The option sits between caption and text because members are sorted by name. The search
    // includes the line breaks and indent, so it fails if another member comes between them.
    EXPECT_NE(file.find("      \"caption\": \"Template\",\n      \"fields\": true,\n"
                        "      \"text\""),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("\"version\": 2\n"), std::string::npos);
    snippet_file_read r = read_snippet_file(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.snippets, snippets);
    // The plain snippet alone brings the version back to 1, although its text still has braces.
    EXPECT_NE(write_snippet_file({snippets[0]}).find("\"version\": 1\n"), std::string::npos);

    // One snippet with `member` after its text, in a file of `version`.
    auto one = [](int version, const std::string& member) {
        // The member is pasted in right after the text value, so it brings its own leading comma;
        // an empty string leaves the snippet without the option.
        return R"({"format":"pastrel-snippets","version":)" + std::to_string(version) +
               R"(,"snippets":[{"caption":"A","text":"a")" + member + "}]}";
    };
    // The same member is judged by the file's version: "fields" holding a string refuses a version
    // 2 file, while in a version 1 file even a list is ignored and the option stays off.
    struct {
        const char* what;
        std::string bytes;
        int fields;  // the one snippet's option; -1: the file is refused
    } cases[] = {
        {"version 2, on", one(2, R"(,"fields":true)"), 1},
        {"version 2, off", one(2, R"(,"fields":false)"), 0},
        {"version 2, absent", one(2, ""), 0},
        {"version 2, damaged", one(2, R"(,"fields":"yes")"), -1},
        {"version 1 knew no such member", one(1, R"(,"fields":true)"), 0},
        {"version 1, a member of any kind", one(1, R"(,"fields":[1])"), 0},
    };
    for (const auto& c : cases) {
        snippet_file_read read = read_snippet_file(c.bytes);
        // Turns the three-way column into the expected flag: 0 and 1 mean the file is read, -1
        // means it is refused.
        EXPECT_EQ(read.ok, c.fields >= 0) << c.what << ": " << read.error;
        if (read.ok) {
            ASSERT_EQ(read.snippets.size(), 1u);
            EXPECT_EQ(read.snippets[0].fields, c.fields == 1) << c.what;
        }
    }
}

// No store keeps a NUL character: a snippet that holds some is read without them, and the
// reader says which snippets lost any.
TEST(snippet_file_test, nul_characters_are_left_out_and_their_snippets_named) {
    snippet_file_read r = read_snippet_file(
        R"({"format":"pastrel-snippets","version":1,"snippets":[)"
        R"({"caption":"Plain","text":"plain"},)"
        R"({"caption":"Cap\u0000tion","text":"a\u0000b\u0000","abbreviation":";x\u0000"},)"
        R"({"caption":"Text only","text":"\u0000t"}]})");
    ASSERT_TRUE(r.ok) << r.error;
    // The rest of each string closes up: "a", NUL, "b", NUL becomes "ab". The snippets stay in the
    // list; losing a NUL is no reason to refuse the file.
    EXPECT_EQ(r.snippets,
              (std::vector<snippet>{
                  {"Plain", "plain", ""}, {"Caption", "ab", ";x"}, {"Text only", "t", ""}}));
    // These are positions counted from 0, unlike the snippet numbers in the error messages, which
    // count from 1. Snippet 1 lost characters in all three of its strings and is still listed
    // once.
    EXPECT_EQ(r.nul_removed, (std::vector<std::size_t>{1, 2}));
    // Writing the result and reading it again reports nothing, so the loss is told once and not at
    // every later import.
    EXPECT_TRUE(read_snippet_file(write_snippet_file(r.snippets)).nul_removed.empty());
}

}  // namespace

}  // namespace pastrel
