#include <gtest/gtest.h>

#include "app/startup.h"
#include "exchange/snippet_file.h"
#include "fixture.h"
#include "roles/files.h"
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
    std::string file(const std::string& name) { return path_in(plat->sys().private_dir(), name); }
    const std::string& last_message() const { return plat->messages.back().prompt; }
    // Import of `path`, chosen in the file dialog: the file is read in the background, and
    // until then the button shows the step and the store is as it was.
    void import_file(const std::string& path) {
        plat->file_answers.push_back(path);
        std::size_t told = plat->messages.size();
        prog->frmmain.cmd_import.click();
        EXPECT_EQ(prog->frmmain.cmd_import.caption(), "Reading...");
        EXPECT_FALSE(prog->frmmain.cmd_import.enabled());
        EXPECT_EQ(plat->messages.size(), told);
        plat->finish_background();
        EXPECT_EQ(prog->frmmain.cmd_import.caption(), "Import...");
        EXPECT_TRUE(prog->frmmain.cmd_import.enabled());
        EXPECT_EQ(plat->messages.size(), told + 1);
    }
};

TEST_F(exchange_test, export_writes_every_snippet_and_import_adds_what_is_new) {
    start({{"Signature", "Kind regards,\r\nAlex"}, {"-", "-"}, {"Address", "1 Main Street"}});
    std::string path = file("mine.json");
    plat->file_answers.push_back(path);
    prog->frmmain.cmd_export.click();
    EXPECT_EQ(plat->offered_names.back(), "Pastrel snippets.json");
    EXPECT_EQ(last_message(), "3 snippets were exported to " + path + ".");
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
    import_file(path);
    EXPECT_EQ(last_message(), "2 snippets were added; 1 was already there.");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Mine", "Address", "Signature", "-"}));
    EXPECT_EQ(read_top_index(store()), 3);
    EXPECT_FALSE(prog->frmmain.cmd_apply.enabled());
    // The new rows edit their own snippets.
    prog->frmmain.lst_items.set_list_index(2);
    EXPECT_EQ(prog->frmmain.txt_text.text(), "Kind regards,\r\nAlex");
}

TEST_F(exchange_test, a_cancel_a_bad_file_or_a_path_that_cannot_be_written_changes_nothing) {
    start({{"A", "a"}});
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
    ASSERT_EQ(write_file(big, std::string(snippet_file_limit + 1, ' ')), file_status::ok);
    struct {
        std::string path;
        const char* says;
    } cases[] = {
        {bad, "written by a newer Pastrel"},
        {big, "larger than 50 MB"},
        {file("none.json"), "does not exist"},
        {plat->sys().private_dir(), "it is a folder, not a file."},
    };
    for (const auto& c : cases) {
        import_file(c.path);
        EXPECT_EQ(last_message().rfind("Nothing was imported", 0), 0u) << last_message();
        EXPECT_NE(last_message().find(c.says), std::string::npos) << last_message();
        EXPECT_EQ(rows(), (std::vector<std::string>{"A"}));
        EXPECT_EQ(read_top_index(store()), 0);
    }
}

// A view that counts the changes of rows it is told, as a backend redraws its list on each.
struct row_count_view : form_view {
    int row_changes = 0;
    void changed(control& c, prop p) override {
        if (c.kind() == control_kind::list_box && p == prop::rows)
            ++row_changes;
    }
};

TEST_F(exchange_test, a_large_import_fills_the_list_with_one_change_and_keeps_the_selection) {
    start({{"Mine", "my own"}});
    std::vector<snippet> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back({"Snippet " + std::to_string(i), "text " + std::to_string(i), ""});
    std::string path = file("many.json");
    ASSERT_EQ(write_file(path, write_snippet_file(many)), file_status::ok);
    prog->frmmain.lst_items.set_list_index(0);
    row_count_view view;
    prog->frmmain.set_view(&view);
    import_file(path);
    prog->frmmain.set_view(nullptr);
    EXPECT_EQ(last_message(), "3000 snippets were added; 0 were already there.");
    EXPECT_EQ(view.row_changes, 1);
    ASSERT_EQ(rows().size(), 3001u);
    EXPECT_EQ(rows()[3000], "Snippet 2999");
    EXPECT_EQ(prog->frmmain.lst_items.list_index(), 0);
    EXPECT_EQ(read_top_index(store()), 3000);
    prog->frmmain.lst_items.set_list_index(3000);
    EXPECT_EQ(prog->frmmain.txt_text.text(), "text 2999");
}

}  // namespace

}  // namespace pastrel
