#include <gtest/gtest.h>

#include "app/startup.h"
#include "exchange/snippet_file.h"
#include "exchange/transfer.h"
#include "fixture.h"
#include "settings/delete.h"
#include "settings/settings.h"
#include "store/items.h"

namespace pastrel {

namespace {

// The "Fill in fields" option stays with its own snippet through every rewrite of the list,
// and a snippet without it stays without the value.
class fields_store_test : public program_test {
  protected:
    void start() {
        seed({{"Alpha", "Hi {{input:Name}}"}, {"Beta", "{{plain}} braces"}, {"Gamma", "c"}});
        write_value(store(), item_key(0), "Fields", "1");
        ASSERT_TRUE(frmmain_load(*prog));
    }
    // Caption and option of every stored item, in index order.
    std::vector<std::pair<std::string, bool>> stored_list() {
        std::vector<std::pair<std::string, bool>> out;
        for (const item_rec& i : read_stored_items(store(), read_top_index(store())))
            out.emplace_back(i.caption, i.fields);
        return out;
    }
    using list = std::vector<std::pair<std::string, bool>>;
};

TEST_F(fields_store_test, the_check_box_shows_and_saves_each_snippets_option) {
    start();
    frmmain_form& f = prog->frmmain;
    f.lst_items.set_list_index(0);
    EXPECT_EQ(f.chk_fields.value(), 1);
    EXPECT_FALSE(f.cmd_save.enabled());
    f.lst_items.set_list_index(1);
    EXPECT_EQ(f.chk_fields.value(), 0);
    EXPECT_FALSE(f.cmd_save.enabled());

    // Checking the box is an edit of the snippet: Save stores it, and OK's question sees it.
    f.lst_items.set_list_index(2);
    f.chk_fields.set_value(1);
    EXPECT_TRUE(f.cmd_save.enabled());
    f.cmd_save.click();
    EXPECT_TRUE(plat->messages.empty());
    EXPECT_EQ(stored_list(), (list{{"Alpha", true}, {"Beta", false}, {"Gamma", true}}));
    EXPECT_EQ(stored(item_key(2), "Fields"), "1");
    f.chk_fields.set_value(0);
    EXPECT_TRUE(save_all_with_edit(*prog));
    EXPECT_EQ(stored_list(), (list{{"Alpha", true}, {"Beta", false}, {"Gamma", false}}));
    EXPECT_EQ(stored(item_key(2), "Fields"), "0");
    // Beta never had the option and never gets the value.
    EXPECT_FALSE(store().read(item_key(1), "Fields"));

    // Beta goes; Gamma moves down into its key and must not take Alpha's or anyone's option.
    f.lst_items.set_list_index(0);
    f.cmd_delete.click();
    EXPECT_EQ(stored_list(), (list{{"Beta", false}, {"Gamma", false}}));
    f.lst_items.set_list_index(0);
    f.txt_text.set_text("{{date}}");
    f.chk_fields.set_value(1);
    f.cmd_save.click();
    f.lst_items.set_list_index(1);
    f.cmd_delete.click();
    EXPECT_EQ(stored_list(), (list{{"Beta", true}}));
}

// Save refuses a template it cannot read, says where, and changes nothing: the boxes keep
// the user's text. With the option off the same text is stored as it is.
TEST_F(fields_store_test, save_refuses_a_broken_template_and_points_at_the_character) {
    start();
    frmmain_form& f = prog->frmmain;
    f.lst_items.set_list_index(2);
    const std::string broken = "Dear {{input:Name}}, as of {{date:dd.qq}}";
    f.txt_text.set_text(broken);
    f.chk_fields.set_value(1);
    f.cmd_txt.click();
    ASSERT_EQ(plat->messages.size(), 1u);
    EXPECT_NE(plat->messages[0].prompt.find("At character 38: \"q\" is not part of a date pattern"),
              std::string::npos)
        << plat->messages[0].prompt;
    EXPECT_NE(plat->messages[0].prompt.find("Nothing was saved"), std::string::npos);
    EXPECT_EQ(f.txt_text.text(), broken);
    EXPECT_EQ(f.chk_fields.value(), 1);
    EXPECT_TRUE(f.cmd_save.enabled());
    EXPECT_EQ(read_stored_item(store(), 2).text, "c");
    EXPECT_FALSE(store().read(item_key(2), "Fields"));

    // Yes at OK's question saves through the same rule.
    EXPECT_FALSE(save_all_with_edit(*prog));
    EXPECT_EQ(plat->messages.size(), 2u);

    f.chk_fields.set_value(0);
    f.cmd_save.click();
    EXPECT_EQ(plat->messages.size(), 2u);
    EXPECT_EQ(read_stored_item(store(), 2).text, broken);
    EXPECT_FALSE(read_stored_item(store(), 2).fields);
}

TEST_F(fields_store_test, export_and_import_carry_the_option_and_an_old_file_comes_plain) {
    start();
    std::vector<snippet> out = export_snippets(store());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[0].fields);
    EXPECT_FALSE(out[1].fields);
    std::string file = write_snippet_file(out);

    restart();
    seed({{"Mine", "m"}});
    import_outcome r = import_bytes(store(), file);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(stored_list(),
              (list{{"Mine", false}, {"Alpha", true}, {"Beta", false}, {"Gamma", false}}));

    // A file of the first version, as earlier programs wrote it.
    restart();
    r = import_bytes(store(), R"({"format":"pastrel-snippets","version":1,"snippets":[)"
                              R"({"caption":"Old","text":"{{date}} stays","fields":true}]})");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(stored_list(), (list{{"Old", false}}));
    EXPECT_EQ(read_stored_item(store(), 0).text, "{{date}} stays");
}

// A copy taken by the monitor is plain text, also in a key whose earlier item had the option.
TEST_F(fields_store_test, a_capture_is_never_a_template) {
    seed({{"A", "a"}});
    make_key(store(), item_key(1));
    write_value(store(), item_key(1), "Fields", "1");
    long index = next_free_index(store());
    ASSERT_EQ(index, 1);
    ASSERT_TRUE(append_item(store(), index, "copied {{date}}"));
    item_rec captured = read_stored_item(store(), 1);
    EXPECT_EQ(captured.text, "copied {{date}}");
    EXPECT_FALSE(captured.fields);
    EXPECT_FALSE(read_menu_items(store(), 1)[1].fields);
}

TEST_F(fields_store_test, only_a_stored_one_turns_the_option_on) {
    seed({{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}});
    const char* stored_values[] = {"1", " 1 ", "yes", "0"};
    for (int i = 0; i < 4; ++i)
        write_value(store(), item_key(i), "Fields", stored_values[i]);
    std::vector<item_rec> menu = read_menu_items(store(), 3);
    std::vector<bool> expected = {true, true, false, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu[i].fields, expected[i]) << stored_values[i];
        EXPECT_EQ(read_item(store(), i).fields, expected[i]) << stored_values[i];
    }
}

}  // namespace

}  // namespace pastrel
