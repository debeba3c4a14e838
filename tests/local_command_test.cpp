/*
 * Checks the commands that are answered without a running program: listing, exporting, help,
 * version and the refusals. Most tests seed a store, parse an argument list and hand the command
 * to run_local_command, then compare exit code, output and error text. The export tests press the
 * settings window's button first and hold the command to the same file and message. The last test
 * goes one level up, through answer_command_line, with callbacks that note whether a store was
 * opened and what was printed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "command/local_command.h"
#include "command/usage.h"
#include "exchange/snippet_file.h"
#include "fixture.h"
#include "roles/files.h"
#include "store/items.h"

namespace pastrel {

namespace {

class local_command_test : public program_test {
  protected:
    // The list of every test: a separator, an abbreviation, a caption with a tab and a line
    // break, a hole at index 3 and padded captions.
    void seed_list() {
        // The single item seeded here is replaced by the five records below, so no expected output
        // contains "x".
        seed({{"x", "x"}});
        // Five records give four snippets: the blank one at index 3 is skipped, so the padded
        // caption at index 4 becomes the fourth snippet.
        std::vector<item_rec> items = {{"Signature", "Kind regards,\r\nAlex", ";sig"},
                                       {"-", "-"},
                                       {"Two\tparts\r\nand lines", "text"},
                                       {"", ""},
                                       {"  Grüße 😀  ", "€ ß", ";gr"}};
        ASSERT_TRUE(write_item_list(store(), items, 0));
    }
    // A failed parse is reported but does not stop the test, so the command still runs with
    // whatever the parser left in cmd.
    reply run(const std::vector<std::string>& args) {
        parsed_command parsed = parse_command_line(args);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        return run_local_command(parsed.cmd, store());
    }
    std::string file(const std::string& name) { return path_in(plat->sys().private_dir(), name); }
};

TEST_F(local_command_test, list_prints_the_snippets_in_menu_order_one_a_line) {
    seed_list();
    reply r = run({"--list"});
    EXPECT_EQ(r.exit_code, exit_done);
    // Tab separates caption from abbreviation and a line break ends the row, so neither may
    // survive inside a caption. Each such character becomes one space: "\r\n" leaves two between
    // "parts" and "and". Outer blanks are trimmed, and a snippet without an abbreviation still
    // ends in its tab.
    EXPECT_EQ(r.out,
              "Signature\t;sig\n"
              "-\t\n"
              "Two parts  and lines\t\n"
              "Grüße 😀\t;gr\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(local_command_test, list_json_and_export_give_what_the_export_button_writes) {
    seed_list();
    ASSERT_TRUE(frmmain_load(*prog));
    // The button and the command write the same file, one after the other.
    std::string path = file("snippets.json");
    // The answer has to be queued before the click, which takes it as the chosen path.
    plat->file_answers.push_back(path);
    prog->frmmain.cmd_export.click();
    std::string button_file;
    ASSERT_EQ(read_file(path, button_file), file_status::ok);
    // With the button's file gone, the read after --export can only find what the command wrote.
    ASSERT_TRUE(remove_file(path));

    reply json = run({"--list", "--json"});
    EXPECT_EQ(json.exit_code, exit_done);
    EXPECT_EQ(json.out, button_file);
    snippet_file_read back = read_snippet_file(json.out);
    ASSERT_TRUE(back.ok) << back.error;
    ASSERT_EQ(back.snippets.size(), 4u);
    // Unlike the plain list, JSON keeps tabs, line breaks and padding exactly.
    EXPECT_EQ(back.snippets[2].caption, "Two\tparts\r\nand lines");
    EXPECT_EQ(back.snippets[3].caption, "  Grüße 😀  ");

    reply exported = run({"--export", path});
    EXPECT_EQ(exported.exit_code, exit_done);
    EXPECT_EQ(exported.out, plat->messages.back().prompt + "\n");
    EXPECT_EQ(exported.out, "4 snippets were exported to " + path + ".\n");
    std::string command_file;
    ASSERT_EQ(read_file(path, command_file), file_status::ok);
    EXPECT_EQ(command_file, button_file);
}

TEST_F(local_command_test, an_export_that_cannot_be_written_fails_with_the_buttons_message) {
    seed_list();
    ASSERT_TRUE(frmmain_load(*prog));
    // A folder given as the file path makes the write fail for button and command alike.
    std::string folder = plat->sys().private_dir();
    plat->file_answers.push_back(folder);
    prog->frmmain.cmd_export.click();
    reply r = run({"--export", folder});
    EXPECT_EQ(r.exit_code, exit_failed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, plat->messages.back().prompt + "\n");
    // Comparing the two messages alone would also pass if both were wrong in the same way, so the
    // wording is checked too.
    EXPECT_NE(r.err.find("could not write the snippet file"), std::string::npos) << r.err;
}

// A store whose reads fail after the first `allowed`, as one locked by another program.
class failing_reads : public forwarding_store {
  public:
    failing_reads(std::unique_ptr<store_backend> inner, int allowed)
        : forwarding_store(std::move(inner)), allowed_(allowed) {}
    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        // The count is tested before it drops: with allowed_ at 1 the first read passes and the
        // second fails, as do those after it.
        if (allowed_-- <= 0) {
            ++failed_;
            return std::nullopt;
        }
        return inner_->read(path, name);
    }
    // Refusing the whole-list read leaves the value-by-value reads that allowed_ limits. The
    // refusal itself is not added to failed_.
    std::optional<std::vector<stored_key>> read_keys_below(const std::string&) override {
        return std::nullopt;
    }
    // A failed read and an absent value both come back as nullopt; this count is what tells them
    // apart.
    std::uint64_t failed_reads() const override { return failed_; }

  private:
    int allowed_;
    std::uint64_t failed_ = 0;
};

TEST_F(local_command_test, a_store_that_fails_a_read_fails_the_command_rather_than_list_less) {
    seed_list();
    for (int allowed : {0, 1, 3}) {
        // The three commands share one store and its allowance. With 3 allowed, --list can fail
        // partway through, and the later commands start with what it left.
        failing_reads st(open_test_store_again(store()), allowed);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--list"},
                                                     {"--list", "--json"},
                                                     {"--export", file("f.json")}}) {
            reply r = run_local_command(parse_command_line(args).cmd, st);
            EXPECT_EQ(r.exit_code, exit_failed) << args[0] << " after " << allowed;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err,
                      "pastrel: the snippets could not be read: the store is locked or damaged\n");
        }
    }
    // A failed export must not leave a partial or empty file behind.
    std::string nothing;
    EXPECT_EQ(read_file(file("f.json"), nothing), file_status::not_found);
}

TEST_F(local_command_test, a_store_never_made_lists_nothing) {
    auto none = make_empty_store();
    parsed_command list = parse_command_line({"--list"});
    reply r = run_local_command(list.cmd, *none);
    EXPECT_EQ(r.exit_code, exit_done);
    EXPECT_EQ(r.out, "");
    // The empty store refuses to create a key, so listing from it cannot make one.
    EXPECT_FALSE(none->create_key("Software\\Varnock Inc\\Pastrel"));
}

// The two texts are prefixes of what is printed; an empty one means that stream must stay empty.
struct answer_case {
    std::vector<std::string> args;
    int code;
    bool opens_store;
    const char* out_starts;
    const char* err_starts;
};

TEST_F(local_command_test, the_command_line_is_answered_before_the_program_starts) {
    seed_list();
    // Only --list opens the store here. Commands meant for the running program fail without
    // touching it, and a malformed command line gets the usage code instead.
    const answer_case cases[] = {
        {{"--help"}, exit_done, false, "Usage: pastrel [COMMAND]\n", ""},
        {{"--version"}, exit_done, false, "Varnock Pastrel ", ""},
        {{"--list"}, exit_done, true, "Signature\t;sig\n", ""},
        {{"--bogus"}, exit_usage, false, "", "pastrel: unknown option '--bogus'\n"},
        {{"--deliver"}, exit_usage, false, "", "pastrel: '--deliver' needs a NAME"},
        {{"--picker"}, exit_failed, false, "", "pastrel: --picker works on the running Pastrel"},
        {{"--menu"}, exit_failed, false, "", "pastrel: --menu works on the running Pastrel"},
        {{"--settings"}, exit_failed, false, "", "pastrel: --settings works"},
        {{"--deliver", "x"}, exit_failed, false, "", "pastrel: --deliver works"},
        {{"--add", "x", "--text", "y"}, exit_failed, false, "", "pastrel: --add works"},
        {{"--import", "x"}, exit_failed, false, "", "pastrel: --import works"},
        {{"--quit"}, exit_failed, false, "", "pastrel: --quit works"},
    };
    for (const answer_case& c : cases) {
        bool opened = false;
        reply printed;
        std::optional<int> code = answer_command_line(
            c.args,
            [&] {
                opened = true;
                return open_test_store_again(store());
            },
            [&](const reply& r) {
                // The return value tells the caller whether the reply could be written.
                printed = r;
                return true;
            });
        ASSERT_TRUE(code.has_value()) << c.args[0];
        EXPECT_EQ(*code, c.code) << c.args[0];
        EXPECT_EQ(printed.exit_code, c.code) << c.args[0];
        EXPECT_EQ(opened, c.opens_store) << c.args[0];
        // rfind from position 0 matches only at the start. An empty prefix matches anything, which
        // is why emptiness is compared separately below.
        EXPECT_EQ(printed.out.rfind(c.out_starts, 0), 0u) << c.args[0] << ": " << printed.out;
        EXPECT_EQ(printed.err.rfind(c.err_starts, 0), 0u) << c.args[0] << ": " << printed.err;
        EXPECT_EQ(printed.out.empty(), std::string(c.out_starts).empty()) << c.args[0];
        EXPECT_EQ(printed.err.empty(), std::string(c.err_starts).empty()) << c.args[0];
    }
    // No arguments means no answer: the result is empty, and neither callback may run.
    bool called = false;
    EXPECT_FALSE(answer_command_line(
                     {},
                     [&] {
                         called = true;
                         return make_empty_store();
                     },
                     [&](const reply&) {
                         called = true;
                         return true;
                     })
                     .has_value());
    EXPECT_FALSE(called);
    // Output that could not be written fails a command that had worked.
    auto unwritable = [](const reply&) { return false; };
    auto no_store = [] { return make_empty_store(); };
    EXPECT_EQ(answer_command_line({"--version"}, no_store, unwritable), exit_failed);
    // A usage error keeps its own code when printing fails; only a success turns into exit_failed.
    EXPECT_EQ(answer_command_line({"--bogus"}, no_store, unwritable), exit_usage);
}

}  // namespace

}  // namespace pastrel
