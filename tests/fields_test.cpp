/*
 * Runs texts with {{...}} fields through parsing, filling and listing, and checks date arithmetic
 * and formatting on their own. A text goes through parse_template, and the parsed result goes to
 * fill_template or list_fill_fields with a context that fixes the date, time, clipboard, typed
 * values and snippet lookup, so the expected results can be written out by hand. Tables of
 * templates are walked by one loop each, with the template in the failure message to tell which
 * row failed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fields/fill.h"
#include "fields/template.h"
#include "fields/date_format.h"

namespace pastrel {

namespace {

// The snippets a {{snippet:...}} field can take in, with their "Fill in fields" option.
const std::map<std::string, referenced_snippet>& other_snippets() {
    static const std::map<std::string, referenced_snippet> snippets = [] {
        std::map<std::string, referenced_snippet> s = {
            {"Sig", {"Best, {{input:Name}}", false}},
            {"Greeting", {"Hello {{input:Name}}, on {{date:d mmm}}", true}},
            {"Outer", {"[{{snippet:Greeting}}]", true}},
            {"Caret", {"x{{cursor}}y", true}},
            {"Loop A", {"a{{snippet:Loop B}}", true}},
            {"Loop B", {"b{{snippet:Loop A}}", true}},
            {"Self", {"{{snippet:Self}}", true}},
            {"Broken", {"{{nope}}", true}},
        };
        // Each takes in the next twice: 2^7 copies of 200 000 characters.
        for (int k = 1; k <= 7; ++k)
            s["Double " + std::to_string(k)] = {"{{snippet:Double " + std::to_string(k + 1) +
                                                    "}}{{snippet:Double " + std::to_string(k + 1) +
                                                    "}}",
                                                true};
        // With its option off this is plain text and ends the doubling. 128 copies make 25.6
        // million characters, over the 16 MB limit, while Double 1 to Double 8 is a chain of 8
        // levels, which is still allowed, so the size is what gets refused.
        s["Double 8"] = {std::string(200000, 'x'), false};
        // Level k takes in level k + 1; level 9 is plain text.
        for (int k = 1; k <= 9; ++k)
            s["Level " + std::to_string(k)] = {
                k < 9 ? "{{snippet:Level " + std::to_string(k + 1) + "}}" : "deep", true};
        return s;
    }();
    return snippets;
}

// The fourth number of a date is its weekday with Sunday as 0, so 5 is a Friday. It is not worked
// out here: a case that brings its own date must bring the matching weekday too.
fill_context test_context(civil_date date = {1997, 3, 14, 5}) {
    fill_context c;
    c.now = {date, {9, 5, 30}};
    c.names = english_date_names();
    c.long_pattern = "dddd, mmmm d yyyy";
    c.short_pattern = "m/d/yy";
    c.clipboard = "copied text";
    // Fields whose names are missing here show the fallback: Other comes out empty, Unknown takes
    // its default "none given" and Size its first choice "small".
    c.values = {{"Name", "Ana"}, {"Ticket", "4711"}, {"Tone", "warm"}};
    // Counts as the first link of a chain of taken-in snippets, so {{snippet:Chosen}} is refused
    // as a loop although the table above has no such caption.
    c.caption = "Chosen";
    c.find_snippet = [](const std::string& caption) -> std::optional<referenced_snippet> {
        auto found = other_snippets().find(caption);
        if (found == other_snippets().end())
            return std::nullopt;
        return found->second;
    };
    return c;
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a text that fails to parse is
// reported here and r.parsed is filled all the same.
filled_text fill(const std::string& text, const fill_context& c) {
    template_read r = parse_template(text);
    EXPECT_TRUE(r.ok) << text << ": " << describe(r.error);
    return fill_template(r.parsed, c);
}

// caret_back is the number of Left presses from the end of the delivered text back to {{cursor}};
// its default 0 also fits texts without one.
struct fill_case {
    const char* template_text;
    const char* delivered;
    std::size_t caret_back = 0;
    civil_date today = {1997, 3, 14, 5};
};

TEST(fields_test, templates_deliver_the_filled_text) {
    // In the caret rows "\r\nRegards" is 1 + 7 = 8 presses, and five bytes of UTF-8 that make two
    // characters are 2. When a taken-in snippet has a {{cursor}} too, the first in the delivered
    // text counts: in "1xy23" that is the one before the y, 3 presses from the end, not the one
    // before the 3.
    const fill_case cases[] = {
        // Without fields a text is what it is, backslashes and single braces included.
        {"Plain text, {single} braces, a \\ and }} alone",
         "Plain text, {single} braces, a \\ and }} alone"},
        {"", ""},
        // Dates in the Date tab's formats and in patterns of its language.
        {"{{date}}", "Friday, March 14 1997"},
        {"{{date:long}}", "Friday, March 14 1997"},
        {"{{date:short}}", "3/14/97"},
        {"{{DATE:Short}}", "3/14/97"},
        {"{{date:iso}}", "1997-03-14"},
        {"{{date:dd.mm.yyyy}}", "14.03.1997"},
        {"{{date:ddd d mmm yy}}", "Fri 14 Mar 97"},
        {"{{time}}", "09:05"},
        {"{{time:iso}}", "09:05:30"},
        {"{{time:h:nn:ss AM/PM}}", "9:05:30 AM"},
        {"{{date:yyyy-mm-dd hh:nn}}", "1997-03-14 09:05"},
        // Offsets in days, across month and year ends and leap days.
        {"{{date+17:iso}}", "1997-03-31"},
        {"{{date+18:yyyy-mm-dd dddd}}", "1997-04-01 Tuesday"},
        {"{{date-14:iso}}", "1997-02-28"},
        {"{{date+1:yyyy-mm-dd dddd}}", "2024-02-29 Thursday", 0, {2024, 2, 28, 3}},
        {"{{date+2:iso}}", "2024-03-01", 0, {2024, 2, 28, 3}},
        {"{{date-1:iso}}", "2024-02-29", 0, {2024, 3, 1, 5}},
        {"{{date+1:iso}}", "2023-03-01", 0, {2023, 2, 28, 2}},
        {"{{date+1:iso}}", "2000-02-29", 0, {2000, 2, 28, 1}},
        {"{{date+1:iso}}", "2100-03-01", 0, {2100, 2, 28, 0}},
        {"{{date+1}}", "Thursday, January 1 1998", 0, {1997, 12, 31, 3}},
        {"{{date+365:short}}", "3/14/98"},
        // The clipboard, the input and choice fields.
        {"<{{clipboard}}>", "<copied text>"},
        {"Hello {{input:Name}}, ticket {{input:Ticket|0}}", "Hello Ana, ticket 4711"},
        {"{{input:Unknown|none given}}/{{input:Other}}", "none given/"},
        {"{{input: Name |x}}", "Ana"},
        {"{{choice:Tone|cold|warm}} {{choice:Size|small|large}}", "warm small"},
        {"{{input:Name|a|b:c}}", "Ana"},
        // Escapes: \{{ is two plain braces; a doubled backslash before a field is one.
        {"\\{{date}}", "{{date}}"},
        {"C:\\Users\\\\{{input:Name}}", "C:\\Users\\Ana"},
        {"\\\\\\{{x", "\\{{x"},
        {"a\\b\\\\c", "a\\b\\\\c"},
        // The caret: Left presses from the end, a line break one key.
        {"Dear {{input:Name}},\r\n{{cursor}}\r\nRegards", "Dear Ana,\r\n\r\nRegards", 8},
        {"{{cursor}}\xC3\xA4\xE2\x82\xAC", "\xC3\xA4\xE2\x82\xAC", 2},
        {"end{{cursor}}", "end", 0},
        // Other snippets, their fields filled when their option is on.
        {"{{snippet:Sig}}", "Best, {{input:Name}}"},
        {"{{snippet:Outer}}!", "[Hello Ana, on 14 Mar]!"},
        {"1{{snippet:Caret}}2{{cursor}}3", "1xy23", 3},
    };
    for (const fill_case& c : cases) {
        filled_text out = fill(c.template_text, test_context(c.today));
        EXPECT_TRUE(out.ok) << c.template_text << ": " << out.error;
        EXPECT_EQ(out.text, c.delivered) << c.template_text;
        EXPECT_EQ(out.caret_back, c.caret_back) << c.template_text;
        EXPECT_FALSE(out.clipboard_left_out) << c.template_text;
    }
}

TEST(fields_test, a_secret_clipboard_is_never_inserted) {
    fill_context c = test_context();
    c.clipboard = "hunter2";
    // The flag decides, not the text: both clipboard fields become empty while the words around
    // them stay.
    c.clipboard_secret = true;
    filled_text out = fill("pw: {{clipboard}}; again {{clipboard}}", c);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.text, "pw: ; again ");
    EXPECT_TRUE(out.clipboard_left_out);
    // Without a clipboard field nothing is said about it.
    EXPECT_FALSE(fill("{{date}}", c).clipboard_left_out);
}

TEST(fields_test, loops_deep_nesting_and_missing_snippets_are_refused_by_name) {
    struct refusal {
        const char* template_text;
        const char* message_part;
    };
    // A loop message lists the chain from the chosen snippet up to the first caption met again.
    // For Broken the position counts within that snippet's own text, where the name "nope" starts
    // at character 3.
    const refusal cases[] = {
        {"{{snippet:Loop A}}",
         "loop: \"Chosen\" \xE2\x86\x92 \"Loop A\" \xE2\x86\x92 \"Loop B\" \xE2\x86\x92 \"Loop "
         "A\""},
        {"{{snippet:Self}}", "\"Self\" \xE2\x86\x92 \"Self\""},
        {"{{snippet:Chosen}}", "loop: \"Chosen\" \xE2\x86\x92 \"Chosen\""},
        {"{{snippet:Gone}}", "no snippet with that caption"},
        {"{{snippet:Broken}}", "\"Broken\" cannot be read. At character 3: Unknown field"},
        // "Level 1" takes in 2, 3 ... 9: nine levels below the chosen snippet.
        {"{{snippet:Level 1}}", "more than 8 levels deep"},
        {"{{snippet:Double 1}}", "\"Chosen\" would be longer than 16 MB"},
    };
    // Level 2 starts a chain of 8 levels below the chosen snippet, which is allowed.
    filled_text fine = fill("{{snippet:Level 2}}", test_context());
    // With the Level 1 row this pins the limit from both sides: Level 2 to Level 9 is 8 levels and
    // is filled, Level 1 to Level 9 is 9 and is refused.
    EXPECT_TRUE(fine.ok) << fine.error;
    EXPECT_EQ(fine.text, "deep");
    for (const refusal& r : cases) {
        filled_text out = fill(r.template_text, test_context());
        EXPECT_FALSE(out.ok) << r.template_text;
        EXPECT_NE(out.error.find(r.message_part), std::string::npos)
            << r.template_text << ": " << out.error;
        EXPECT_TRUE(out.text.empty());
    }
}

TEST(fields_test, template_errors_point_at_their_character) {
    struct error_case {
        const char* template_text;
        std::size_t position;
        const char* message_part;
    };
    // Positions count characters from 1, not bytes: two letters of two bytes each, a space and two
    // braces put "nope" at 6. An unknown field points at its name, an unclosed one at its opening
    // braces. In "{{time:short}}" the s and h at 8 and 9 are valid time letters, so the o at 10 is
    // the first to be refused. A second {{cursor}} after 10 + 1 characters is reported at 12.
    const error_case cases[] = {
        {"Hi {{name}}", 6, "Unknown field \"name\""},
        {"\xC3\xA4\xC3\xA4 {{nope}}", 6, "Unknown field"},
        {"Hi {{date", 4, "not closed"},
        {"{{date}} and {{input:Name", 14, "not closed"},
        {"{{input:A {{date}}", 1, "before the next {{"},
        {"{{}}", 3, "no name"},
        {"{{  }}", 3, "no name"},
        {"{{date:dd.qq}}", 11, "\"q\" is not part of a date pattern"},
        {"{{date:}}", 7, "pattern after the colon is empty"},
        {"{{date+}}", 7, "number of days"},
        {"{{date+99999}}", 8, "at most"},
        {"{{date*2}}", 3, "Unknown field \"date*2\""},
        {"{{date 2}}", 3, "Unknown field"},
        {"{{time+1}}", 7, "Only a date field"},
        {"{{time:short}}", 10, "\"o\" is not part"},
        {"{{clipboard:x}}", 12, "takes nothing"},
        {"{{input}}", 8, "after a colon"},
        {"{{input:}}", 9, "empty name"},
        {"{{input: |x}}", 9, "empty name"},
        {"{{choice:Tone}}", 14, "lists its choices"},
        {"{{choice:|a}}", 10, "empty name"},
        {"{{snippet: }}", 11, "names no caption"},
        {"{{cursor}}a{{cursor}}", 12, "one {{cursor}} at most"},
        {"{{input:X}}{{choice:X|a}}", 12, "an input field and of a choice field"},
    };
    for (const error_case& c : cases) {
        template_read r = parse_template(c.template_text);
        EXPECT_FALSE(r.ok) << c.template_text;
        EXPECT_EQ(r.error.position, c.position) << c.template_text << ": " << r.error.message;
        EXPECT_NE(r.error.message.find(c.message_part), std::string::npos)
            << c.template_text << ": " << r.error.message;
    }
    // rfind with start 0 can match only at the very beginning, so a result of 0 means the
    // description starts with this prefix.
    EXPECT_EQ(describe(parse_template("{{x}}").error).rfind("At character 3: Unknown field", 0),
              0u);
}

// Listing is more lenient than filling: the missing Gone and the loop through Loop A add no fields
// and do not keep Last from being listed. A repeated name keeps its first place and its first
// default, "0" and not "9".
TEST(fields_test, the_fill_in_window_lists_each_field_once_in_order) {
    template_read r = parse_template(
        "{{input:Ticket|0}} {{choice:Tone|warm|cold}} {{input:Ticket|9}} {{snippet:Greeting}} "
        "{{snippet:Sig}} {{snippet:Gone}} {{snippet:Loop A}} {{input:Last}}");
    ASSERT_TRUE(r.ok) << describe(r.error);
    std::vector<fill_field> fields = list_fill_fields(r.parsed, test_context());
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].name, "Ticket");
    EXPECT_FALSE(fields[0].choice);
    // The context holds "4711" for Ticket, yet the list reports the default written in the
    // template.
    EXPECT_EQ(fields[0].default_value, "0");
    EXPECT_EQ(fields[1].name, "Tone");
    EXPECT_TRUE(fields[1].choice);
    EXPECT_EQ(fields[1].choices, (std::vector<std::string>{"warm", "cold"}));
    // From "Greeting", whose option is on; "Sig" is plain text, so its braces are no field.
    EXPECT_EQ(fields[2].name, "Name");
    EXPECT_EQ(fields[3].name, "Last");
}

TEST(fields_test, dates_move_by_days_with_their_weekday) {
    struct step {
        civil_date from;
        int days;
        civil_date to;
    };
    // In the last row, 1997-03-14 to 2097-03-14 is 36525 days with 25 leap days, and 75 more reach
    // May 28, so the row expects a limit of 36600 days. That is 4 days past whole weeks, and
    // weekday 5 + 4 wraps round to 2.
    const step steps[] = {
        {{1997, 3, 14, 5}, 0, {1997, 3, 14, 5}},
        {{2024, 2, 28, 3}, 1, {2024, 2, 29, 4}},
        {{2024, 12, 31, 2}, 1, {2025, 1, 1, 3}},
        {{2025, 1, 1, 3}, -1, {2024, 12, 31, 2}},
        {{1970, 1, 1, 4}, -1, {1969, 12, 31, 3}},
        {{2000, 3, 1, 3}, -1, {2000, 2, 29, 2}},
        {{1997, 3, 14, 5}, max_day_offset, {2097, 5, 28, 2}},
    };
    for (const step& s : steps) {
        civil_date d = add_days(s.from, s.days);
        EXPECT_EQ(d.year, s.to.year);
        EXPECT_EQ(d.month, s.to.month);
        EXPECT_EQ(d.day, s.to.day);
        EXPECT_EQ(d.weekday, s.to.weekday) << s.to.year << "-" << s.to.month << "-" << s.to.day;
    }
}

TEST(fields_test, the_menu_formats_keep_time_letters_as_they_are) {
    const date_names names = english_date_names();
    civil_time t{21, 7, 3};
    // Without a time argument the time letters are copied through untouched; the next line passes
    // &t and the same letters are filled in.
    EXPECT_EQ(format_date("h:nn s AM/PM", {1997, 3, 14, 5}, names), "h:nn s AM/PM");
    EXPECT_EQ(format_date("h:nn s am/pm", {1997, 3, 14, 5}, names, &t), "9:07 3 pm");
    // Without an AM/PM mark the hour stays on the 24-hour clock. With one, 21 became 9 above and
    // hour 0 becomes 12 below.
    EXPECT_EQ(format_date("hh", {1997, 3, 14, 5}, names, &t), "21");
    civil_time midnight{0, 0, 0};
    EXPECT_EQ(format_date("h AM/PM", {1997, 3, 14, 5}, names, &midnight), "12 AM");
}

}  // namespace

}  // namespace pastrel
