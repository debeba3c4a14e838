/*
 * Runs the Export and Import buttons against real files and checks the reported message, the list
 * and the store. Each test queues the path the file dialog will return in file_answers before it
 * clicks. Export is checked by reading its file back, and the same bytes then feed an import into
 * a second, freshly started program.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "exchange/snippet_file.h"
#include "fixture.h"
#include "platform/files.h"
#include "settings/exchange.h"
#include "store/items.h"

namespace pastrel {

namespace {

class exchange_test : public program_test {
  protected:
    void start(const seed_list& items) {
        seed(items);
        ASSERT_TRUE(frmmain_load(*prog));
    }
    std::string file(const std::string& name) { return path_in(plat->private_dir(), name); }
    const std::string& last_message() const { return plat->messages.back().prompt; }
};

TEST_F(exchange_test, export_writes_every_snippet_and_import_adds_what_is_new) {
    // The two line breaks and dashes matter little by themselves; what counts is that each of the
    // three items reaches the file.
    start({{"Signature", "Kind regards,\r\nAlex"}, {"-", "-"}, {"Address", "1 Main Street"}});
    std::string path = file("mine.json");
    plat->file_answers.push_back(path);
    prog->frmmain.cmd_export.click();
    EXPECT_EQ(plat->offered_names.back(), "Pastrel snippets.json");
    EXPECT_EQ(last_message(), "3 snippets were exported to " + path + ".");
    // Held in memory so that the content outlives the restart below and can be written out again
    // for the second program.
    std::string data;
    ASSERT_EQ(read_file(path, data), file_status::ok);
    snippet_file_read r = read_snippet_file(data);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.snippets.size(), 3u);
    EXPECT_EQ(r.snippets[0].text, "Kind regards,\r\nAlex");

    // On another machine with one snippet of its own and one of the file already.
    restart();
    start({{"Mine", "my own"}, {"Address", "1 Main Street"}});
    path = file("carried.json");
    ASSERT_EQ(write_file(path, data), file_status::ok);
    plat->file_answers.push_back(path);
    prog->frmmain.cmd_import.click();
    // The file's Address matches an item already there and is skipped; Signature and "-" are new,
    // which gives 2 and 1.
    EXPECT_EQ(last_message(), "2 snippets were added; 1 was already there.");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Mine", "Address", "Signature", "-"}));
    // Four items have 3 as their highest index.
    EXPECT_EQ(read_top_index(store()), 3);
    // Import stores its snippets at once, so nothing is left for Apply to do.
    EXPECT_FALSE(prog->frmmain.cmd_apply.enabled());
    // The new rows edit their own snippets.
    prog->frmmain.lst_items.set_list_index(2);
    EXPECT_EQ(prog->frmmain.txt_text.text(), "Kind regards,\r\nAlex");
}

TEST_F(exchange_test, a_cancel_a_bad_file_or_a_path_that_cannot_be_written_changes_nothing) {
    start({{"A", "a"}});
    // With no path queued, the dialog counts as cancelled, and a cancel shows no message.
    prog->frmmain.cmd_export.click();  // cancelled
    prog->frmmain.cmd_import.click();  // cancelled
    EXPECT_TRUE(plat->messages.empty());

    plat->file_answers.push_back(path_in(file("missing folder"), "x.json"));
    prog->frmmain.cmd_export.click();
    EXPECT_NE(last_message().find("its folder does not exist"), std::string::npos);

    std::string bad = file("bad.json");
    ASSERT_EQ(write_file(bad, "{\"format\":\"pastrel-snippets\",\"version\":3,\"snippets\":[]}"),
              file_status::ok);
    std::string big = file("big.json");
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_EQ(write_file(big, std::string(snippet_file_limit + 1, ' ')), file_status::ok);
    struct {
        std::string path;
        const char* says;
    } cases[] = {
        {bad, "written by a newer Pastrel"},
        {big, "larger than 50 MB"},
        {file("none.json"), "does not exist"},
    };
    for (const auto& c : cases) {
        plat->file_answers.push_back(c.path);
        prog->frmmain.cmd_import.click();
        // Searching backwards from position 0 can match only at the start, so this checks how the
        // message begins.
        EXPECT_EQ(last_message().rfind("Nothing was imported", 0), 0u) << last_message();
        EXPECT_NE(last_message().find(c.says), std::string::npos) << last_message();
        EXPECT_EQ(rows(), (std::vector<std::string>{"A"}));
        EXPECT_EQ(read_top_index(store()), 0);
    }
}

}  // namespace

}  // namespace pastrel
