#include <gtest/gtest.h>

#include "app/startup.h"
#include "fixture.h"
#include "forms/msgbox.h"
#include "typing/typing.h"

namespace pastrel {

namespace {

key_action ch(char32_t c) {
    return {key_action::type::character, c};
}
const key_action enter{key_action::type::enter, 0};
const key_action tab{key_action::type::tab, 0};

TEST(text_to_keys, types_every_character_as_written_and_each_line_break_once) {
    // Some literals are split because a hex escape takes in every hex digit after it: without the
    // break, the 5 after the euro sign or the b after the stray byte would become part of the
    // escape. In "\r\r\n\n" the first CR stands alone, the next CR and LF pair up, and the last LF
    // stands alone, which makes three Enter keys.
    struct {
        const char* name;
        std::string text;
        std::vector<key_action> keys;
    } cases[] = {
        {"empty", "", {}},
        {"capitals and punctuation",
         "Hi, Bob!?",
         {ch('H'), ch('i'), ch(','), ch(' '), ch('B'), ch('o'), ch('b'), ch('!'), ch('?')}},
        {"symbols that need Shift",
         "@#(_)\"~",
         {ch('@'), ch('#'), ch('('), ch('_'), ch(')'), ch('"'), ch('~')}},
        {"accented letters and the euro",
         "\xC3\xA9\xC3\x9C\xC3\xB1 \xE2\x82\xAC"
         "5",
         {ch(U'\u00E9'), ch(U'\u00DC'), ch(U'\u00F1'), ch(' '), ch(U'\u20AC'), ch('5')}},
        {"outside the basic plane", "\xF0\x9F\x98\x80", {ch(U'\U0001F600')}},
        {"CR LF", "a\r\nb", {ch('a'), enter, ch('b')}},
        {"lone CR and lone LF", "a\rb\nc", {ch('a'), enter, ch('b'), enter, ch('c')}},
        {"blank line in CR LF", "a\r\n\r\nb", {ch('a'), enter, enter, ch('b')}},
        {"CR, CR LF, LF", "\r\r\n\n", {enter, enter, enter}},
        {"LF CR is two breaks", "\n\r", {enter, enter}},
        {"trailing CR", "end\r", {ch('e'), ch('n'), ch('d'), enter}},
        {"tabs", "x\ty\t", {ch('x'), tab, ch('y'), tab}},
        {"a stray byte",
         "a\xFF"
         "b",
         {ch('a'), ch(U'\uFFFD'), ch('b')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_to_keys(c.text), c.keys);
    }
}

class typing_test : public program_test {};

TEST_F(typing_test, type_text_sends_the_keys_and_reports_a_refusal) {
    EXPECT_TRUE(type_text(*prog, "Ok\r\n"));
    EXPECT_EQ(plat->typed, (std::vector<key_action>{ch('O'), ch('k'), enter}));
    plat->refuse_keys = true;
    EXPECT_FALSE(type_text(*prog, "more"));
    // An empty text asks nothing of the system, so nothing can be refused.
    EXPECT_TRUE(type_text(*prog, ""));
    // Still the three keys of the first call: neither the refused text nor the empty one added to
    // the record.
    EXPECT_EQ(plat->typed.size(), 3u);
}

std::vector<std::string> split_on_cr(const std::string& text) {
    // Starting with one empty line makes n CRs give n + 1 lines, so blank lines and a trailing CR
    // are kept as empty entries.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

TEST(demo_text, has_its_lines_and_blank_lines_separated_by_cr_alone) {
    std::string demo = demo_text();
    EXPECT_EQ(demo.find('\n'), std::string::npos);
    std::vector<std::string> lines = split_on_cr(demo);
    // An ASSERT, because the checks below index up to lines[16] and would run past the end of a
    // shorter vector.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0],
              "This is a example message on how it looks to make the text automatically appear");
    EXPECT_EQ(lines[4],
              "This is just a quick demo of what this can do. With this new version you can have "
              "up to");
    EXPECT_EQ(lines[5],
              "20k of text automatically pasted into any program with just one click so if your "
              "in a");
    EXPECT_EQ(lines[11], "[end of demo ]");
    EXPECT_EQ(lines[12], "Hope you enjoyed this demo");
    EXPECT_EQ(lines[15], "Check out other cool programs at Varnock Inc software homepage");
    for (int blank : {1, 2, 3, 8, 9, 10, 13, 14})
        EXPECT_EQ(lines[blank], "") << blank;
    // These three lines are only required to have some text; their wording is not pinned.
    for (int own : {6, 7, 16})
        EXPECT_FALSE(lines[own].empty()) << own;
}

// A platform without a text editor.
class no_editor_platform : public headless_platform {
  public:
    using headless_platform::headless_platform;
    system_services& sys() override { return sys_without_editor_; }

  private:
    struct no_editor : headless_system_services {
        using headless_system_services::headless_system_services;
        std::string text_editor() override { return ""; }
    } sys_without_editor_{*this};
};

TEST_F(typing_test, test_it_types_the_demo_into_the_editor_it_started) {
    ASSERT_TRUE(frmmain_load(*prog));
    frmmain_form& f = prog->frmmain;
    // The sound option and the timer are both switched on first, so that the checks at the end
    // mean something: the demo must play no sound even so, and must not leave the timer off.
    f.chk_wav.set_value(1);
    f.tim_clip.set_enabled(true);
    // The same handle has to turn up in brought_to_front, which ties the window that gets the keys
    // to the program that was started.
    plat->started_window = window_handle{77};
    plat->message_answers = {answer_yes};
    f.cmd_text.click();

    EXPECT_EQ(plat->beeps, 1);
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_EQ(plat->messages[0].prompt,
              "This will Show you how the Type it Features works. once you click on the YES  "
              "button you have 3 seconds to switch to your word process like notepad or "
              "somthing. then watch the text appear? do you wish to Start?");
    EXPECT_EQ(plat->messages[0].buttons, 20);
    EXPECT_EQ(plat->messages[0].title, "Pastrel [Testing Type-It]");
    EXPECT_EQ(plat->started_programs, std::vector<std::string>{"notepad maximised"});
    EXPECT_EQ(plat->brought_to_front, std::vector<window_handle>{window_handle{77}});
    EXPECT_EQ(plat->typed, text_to_keys(demo_text()));
    EXPECT_TRUE(plat->sounds.empty());
    EXPECT_TRUE(f.tim_clip.enabled());
}

TEST_F(typing_test, test_it_types_nothing_unless_yes_and_an_editor_in_front) {
    // starts tells whether a program is launched, explains whether a second message follows the
    // question. Only the last case has starts set: the editor is launched but its window handle
    // stays empty, so the user is told and nothing is typed.
    struct {
        const char* name;
        int answer;
        bool has_editor;
        window_handle started;
        bool starts;
        bool explains;
    } cases[] = {
        {"answered No", answer_no, true, window_handle{77}, false, false},
        {"closed without an answer", 2, true, window_handle{77}, false, false},
        {"no text editor", answer_yes, false, window_handle{77}, false, true},
        {"the editor never came", answer_yes, true, window_handle{}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new platform for each case keeps the counts of beeps, messages and keys from adding up
        // across the loop.
        std::unique_ptr<headless_platform> plat2 =
            c.has_editor ? std::make_unique<headless_platform>(make_test_store())
                         : std::make_unique<no_editor_platform>(make_test_store());
        // Declared after plat2, so it is destroyed before the platform it was given.
        program prog2(*plat2);
        plat2->started_window = c.started;
        plat2->message_answers = {c.answer};
        cmd_text_click(prog2);
        EXPECT_EQ(plat2->beeps, 1);
        EXPECT_EQ(plat2->started_programs.empty(), !c.starts);
        EXPECT_TRUE(plat2->typed.empty());
        // The question itself is one message and the explanation the second; stopping here on a
        // mismatch keeps messages[1] below within range.
        ASSERT_EQ(plat2->messages.size(), c.explains ? 2u : 1u);
        if (c.explains) {
            EXPECT_EQ(plat2->messages[1].title, "Pastrel [Testing Type-It]");
        }
    }
}

}  // namespace

}  // namespace pastrel
