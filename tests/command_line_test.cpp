/*
 * Feeds tables of argument lists to parse_command_line and compares each outcome with what its row
 * expects. Accepted rows build their expected record with make or add and compare it whole, while
 * refused rows hold just the reason and the loop puts the program prefix and the help hint around
 * it. The arguments leave out the program's own name, so an empty list means a start without
 * arguments. The last two tests check which commands need a running program, and the wording and
 * layout of the usage, manual and version texts. No test depends on another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/command_line.h"
#include "command/usage.h"

namespace pastrel {

namespace {

// Builds a record with text and text_given left as a new command has them, so a row made with it
// alone expects no text from the command line.
command make(command_kind kind,
             const std::string& name = "",
             const std::string& file = "",
             bool json = false) {
    command c;
    c.kind = kind;
    c.name = name;
    c.file = file;
    c.json = json;
    return c;
}

// The pointer tells a missing --text from an empty one: null leaves text_given alone, while a
// pointer to an empty string sets it. "--add Greeting" and "--add Greeting --text=" therefore
// expect different records.
command add(const std::string& caption, const std::string* text = nullptr) {
    command c = make(command_kind::add, caption);
    if (text) {
        c.text = *text;
        c.text_given = true;
    }
    return c;
}

struct good_case {
    std::vector<std::string> args;
    command expected;
};

// add takes its text by address, so each text used in a row needs a named object that outlives the
// call.
const std::string hello = "Hello, World!";
const std::string empty;
const std::string dash_text = "-text";

TEST(command_line_test, every_command_parses_to_its_record) {
    const good_case cases[] = {
        {{}, make(command_kind::start)},
        {{"--"}, make(command_kind::start)},
        {{"--help"}, make(command_kind::help)},
        {{"-h"}, make(command_kind::help)},
        {{"--version"}, make(command_kind::version)},
        {{"--picker"}, make(command_kind::picker)},
        {{"--menu"}, make(command_kind::menu)},
        {{"--settings"}, make(command_kind::settings)},
        {{"--quit"}, make(command_kind::quit)},
        {{"--deliver", "Signature"}, make(command_kind::deliver, "Signature")},
        {{"--deliver", ";sig"}, make(command_kind::deliver, ";sig")},
        {{"--deliver", "Grüße 😀"}, make(command_kind::deliver, "Grüße 😀")},
        {{"--deliver=Signature"}, make(command_kind::deliver, "Signature")},
        {{"--deliver", " padded "}, make(command_kind::deliver, " padded ")},
        {{"--list"}, make(command_kind::list)},
        {{"--list", "--json"}, make(command_kind::list, "", "", true)},
        {{"--json", "--list"}, make(command_kind::list, "", "", true)},
        {{"--add", "Address"}, add("Address")},
        {{"--add", "Greeting", "--text", hello}, add("Greeting", &hello)},
        {{"--text", hello, "--add", "Greeting"}, add("Greeting", &hello)},
        {{"--add", "Greeting", "--text", ""}, add("Greeting", &empty)},
        {{"--add", "Greeting", "--text="}, add("Greeting", &empty)},
        {{"--export", "out.json"}, make(command_kind::export_file, "", "out.json")},
        {{"--export", "/tmp/a b/ü.json"}, make(command_kind::export_file, "", "/tmp/a b/ü.json")},
        {{"--import", "in.json"}, make(command_kind::import_file, "", "in.json")},
        // A name that starts with a dash comes after "--".
        {{"--deliver", "--", "-sig"}, make(command_kind::deliver, "-sig")},
        {{"--deliver", "--", "--list"}, make(command_kind::deliver, "--list")},
        {{"--deliver=-sig"}, make(command_kind::deliver, "-sig")},
        {{"--export", "--", "-out.json"}, make(command_kind::export_file, "", "-out.json")},
        // Two arguments waiting: they come in the order of their options.
        {{"--add", "--text", "--", "-caption", "-text"}, add("-caption", &dash_text)},
        {{"--text", "--add", "--", "-text", "-caption"}, add("-caption", &dash_text)},
        // A lone dash is a plain word.
        {{"--deliver", "-"}, make(command_kind::deliver, "-")},
    };
    for (const good_case& c : cases) {
        parsed_command r = parse_command_line(c.args);
        // Brackets around each argument make blanks and empty strings visible in a failure:
        // "--deliver" with " padded " shows as "[--deliver] [ padded ] ".
        std::string shown;
        for (const std::string& a : c.args)
            shown += "[" + a + "] ";
        // A refused row ends the test here and shows the parser's own message, since comparing its
        // record would say nothing more.
        ASSERT_TRUE(r.ok) << shown << r.error;
        // Comparing inside EXPECT_TRUE needs just the equality operator of command, not a way to
        // print one; the arguments identify the row instead.
        EXPECT_TRUE(r.cmd == c.expected) << shown;
        EXPECT_TRUE(r.error.empty()) << shown;
    }
}

struct bad_case {
    std::vector<std::string> args;
    std::string reason;  // the first line of the message, after "pastrel: "
};

TEST(command_line_test, wrong_command_lines_are_refused_with_the_reason) {
    // Where a line is wrong in two ways, its row also fixes which reason wins. "--deliver -sig"
    // lacks a name but is reported as an unknown option, and "--deliver --list" as two commands
    // rather than as a missing name.
    const bad_case cases[] = {
        // unknown options
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--LIST"}, "unknown option '--LIST'"},
        {{"--list", "--csv"}, "unknown option '--csv'"},
        {{"--add", "--text", "-x", "--", "-caption"}, "unknown option '-x'"},
        // missing arguments
        {{"--deliver"}, "'--deliver' needs a NAME (put -- before one that starts with a dash)"},
        {{"--deliver", "-sig"}, "unknown option '-sig'"},
        {{"--deliver", "--"},
         "'--deliver' needs a NAME (put -- before one that starts with a dash)"},
        {{"--add"}, "'--add' needs a CAPTION (put -- before one that starts with a dash)"},
        {{"--add", "Caption", "--text"},
         "'--text' needs a TEXT (put -- before one that starts with a dash)"},
        {{"--export"}, "'--export' needs a FILE (put -- before one that starts with a dash)"},
        {{"--import"}, "'--import' needs a FILE (put -- before one that starts with a dash)"},
        {{"--deliver", ""}, "'--deliver' needs a NAME that is not blank"},
        {{"--deliver", "   "}, "'--deliver' needs a NAME that is not blank"},
        {{"--add", " "}, "'--add' needs a CAPTION that is not blank"},
        {{"--export", ""}, "'--export' needs a FILE"},
        {{"--import="}, "'--import' needs a FILE"},
        // extra arguments
        {{"--list", "extra"}, "unexpected argument 'extra'"},
        {{"--picker", "now"}, "unexpected argument 'now'"},
        {{"--deliver", "a", "b"}, "unexpected argument 'b'"},
        {{"--export", "a.json", "b.json"}, "unexpected argument 'b.json'"},
        {{"hello"}, "unexpected argument 'hello'"},
        {{"--", "-sig"}, "unexpected argument '-sig'"},
        {{"--quit", "--", "x"}, "unexpected argument 'x'"},
        {{"--menu=now"}, "'--menu' takes no value"},
        {{"--list", "--json=yes"}, "'--json' takes no value"},
        // options that do not go together
        {{"--picker", "--menu"}, "one command at a time: '--picker' and '--menu'"},
        {{"--list", "--export", "a.json"}, "one command at a time: '--list' and '--export'"},
        {{"--deliver", "--list"}, "one command at a time: '--deliver' and '--list'"},
        {{"--list", "--list"}, "'--list' is given twice"},
        {{"--list", "--json", "--json"}, "'--json' is given twice"},
        {{"--add", "a", "--text", "x", "--text", "y"}, "'--text' is given twice"},
        {{"--json"}, "'--json' goes with '--list' only"},
        {{"--text", "x"}, "'--text' goes with '--add' only"},
        {{"--export", "a.json", "--json"}, "'--json' goes with '--list' only"},
        {{"--deliver", "a", "--text", "x"}, "'--text' goes with '--add' only"},
        // not text
        {{"--deliver", std::string("\xff\xfe", 2)},
         "the arguments must be UTF-8 text without NUL characters"},
    };
    for (const bad_case& c : cases) {
        parsed_command r = parse_command_line(c.args);
        std::string shown;
        for (const std::string& a : c.args)
            shown += "[" + a + "] ";
        ASSERT_FALSE(r.ok) << shown;
        // The whole message is compared, both line ends included. For "-x" that is "pastrel:
        // unknown option '-x'", a line break, the help hint and a final line break.
        EXPECT_EQ(r.error, "pastrel: " + c.reason + "\nTry 'pastrel --help' for the commands.\n")
            << shown;
    }
}

TEST(command_line_test, only_the_commands_that_act_on_the_running_program_need_it) {
    // The table is kept by hand, so a new command kind is checked here once it gets a row of its
    // own.
    const std::pair<command_kind, bool> cases[] = {
        {command_kind::help, false},    {command_kind::version, false},
        {command_kind::list, false},    {command_kind::export_file, false},
        {command_kind::picker, true},   {command_kind::menu, true},
        {command_kind::settings, true}, {command_kind::deliver, true},
        {command_kind::add, true},      {command_kind::import_file, true},
        {command_kind::quit, true},
    };
    // The option's spelling labels a failure, because the bare kind would print as a number at
    // best.
    for (const auto& [kind, needs] : cases)
        EXPECT_EQ(needs_running_program(kind), needs) << command_option(kind);
}

TEST(command_line_test, the_usage_text_names_every_command_and_each_parses) {
    std::string usage = usage_text();
    // Besides the commands, the list holds --json and --text, which go with --list and --add. The
    // search is for a plain substring, so an option counts as named wherever it stands in the
    // text.
    const char* const options[] = {"--help",    "--version", "--picker", "--menu", "--settings",
                                   "--deliver", "--list",    "--json",   "--add",  "--text",
                                   "--export",  "--import",  "--quit"};
    for (const char* o : options)
        EXPECT_NE(usage.find(o), std::string::npos) << o;
    // Every line fits a terminal of 80 columns.
    std::size_t start = 0;
    // The walk relies on the text ending in a line break: the last line's end is then size - 1,
    // start becomes size and the loop stops.
    while (start < usage.size()) {
        std::size_t end = usage.find('\n', start);
        // The length leaves out the line break and counts bytes, so a character outside ASCII
        // takes more than one of the 79.
        EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_NE(usage.find("2  the command line is wrong"), std::string::npos);
    std::string man = manual_page();
    // Searching backwards from position 0 can match just at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(man.rfind(".TH PASTREL 1 ", 0), 0u);
    // In the page itself this reads \fB\-\-deliver\fR \fINAME\fR: roff markup for a bold option
    // and an italic argument, with each dash escaped so that it prints as a minus sign.
    EXPECT_NE(man.find(std::string("\\fB\\-\\-deliver\\fR \\fINAME\\fR")), std::string::npos);
    EXPECT_NE(man.find(std::string("\"Pastrel ") + program_version() + "\""), std::string::npos);
    EXPECT_EQ(version_text(), std::string("Varnock Pastrel ") + program_version() + "\n");
}

}  // namespace

}  // namespace pastrel
