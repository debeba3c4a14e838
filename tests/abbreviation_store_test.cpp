/*
 * Checks that an abbreviation follows its item through save, apply, delete, export and import.
 * Each test fills the store and reads the outcome back from it, so a pass rests on what was
 * written and not on what the form shows. The first two tests load the main form and work its
 * controls; the last calls the transfer functions on the store directly.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "exchange/transfer.h"
#include "fixture.h"
#include "settings/delete.h"
#include "settings/settings.h"
#include "store/items.h"

namespace pastrel {

namespace {

// Each snippet keeps its own abbreviation through every rewrite of the list.
class abbreviation_store_test : public program_test {
  protected:
    void start() {
        seed({{"Alpha", "a"}, {"Beta", "b"}, {"Gamma", "c"}});
        write_value(store(), item_key(0), "Abbreviation", ";a");
        write_value(store(), item_key(1), "Abbreviation", ";b");
        ASSERT_TRUE(frmmain_load(*prog));
    }
    // Caption and abbreviation of every stored item, in index order.
    std::vector<std::pair<std::string, std::string>> stored_list() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const item_rec& i : read_stored_items(store(), read_top_index(store())))
            out.emplace_back(i.caption, i.abbreviation);
        return out;
    }
};

TEST_F(abbreviation_store_test, save_apply_and_delete_keep_each_abbreviation_with_its_snippet) {
    start();
    frmmain_form& f = prog->frmmain;
    f.lst_items.set_list_index(2);
    f.txt_caption.set_text("Gamma ray");
    f.cmd_save.click();
    EXPECT_EQ(stored_list(), (std::vector<std::pair<std::string, std::string>>{
                                 {"Alpha", ";a"}, {"Beta", ";b"}, {"Gamma ray", ""}}));
    f.lst_items.set_list_index(0);
    f.txt_text.set_text("a, edited");
    f.cmd_save.click();
    f.chk_typeit.set_value(1);
    f.cmd_apply.click();
    EXPECT_EQ(stored_list(), (std::vector<std::pair<std::string, std::string>>{
                                 {"Alpha", ";a"}, {"Beta", ";b"}, {"Gamma ray", ""}}));

    // Beta goes; Gamma moves down into its key and must not take its abbreviation.
    f.lst_items.set_list_index(1);
    f.cmd_delete.click();
    EXPECT_EQ(stored_list(), (std::vector<std::pair<std::string, std::string>>{{"Alpha", ";a"},
                                                                               {"Gamma ray", ""}}));
    // Key 1 held Beta's ;b until Gamma moved in. The value has to be there and empty, which is why
    // a missing one is turned into a text that fails.
    EXPECT_EQ(store().read(item_key(1), "Abbreviation").value_or("<missing>"), "");
    // Key 2 is past the end of the list now, so a missing value passes here as well as an empty
    // one.
    EXPECT_EQ(store().read(item_key(2), "Abbreviation").value_or(""), "");
}

TEST_F(abbreviation_store_test, a_store_without_abbreviations_gets_none_written) {
    seed({{"Alpha", "a"}, {"Beta", "b"}});
    ASSERT_TRUE(frmmain_load(*prog));
    prog->frmmain.lst_items.set_list_index(1);
    prog->frmmain.txt_text.set_text("b, edited");
    prog->frmmain.cmd_save.click();
    prog->frmmain.lst_items.set_list_index(0);
    prog->frmmain.cmd_delete.click();
    EXPECT_EQ(stored_list(), (std::vector<std::pair<std::string, std::string>>{{"Beta", ""}}));
    // stored_list shows an empty text for an absent value too, so it takes this look at the
    // optional to prove that none was written.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(store().read(item_key(i), "Abbreviation")) << i;
}

TEST_F(abbreviation_store_test, abbreviations_travel_with_export_and_import_unless_taken) {
    start();
    std::vector<snippet> out = export_snippets(store());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].abbreviation, ";a");
    EXPECT_EQ(out[2].abbreviation, "");

    restart();
    seed({{"Mine", "m"}});
    write_value(store(), item_key(0), "Abbreviation", ";b");
    // Mine already has ;b, so Beta comes in without it; 40 letters are over the limit of 32, so
    // Bad comes in without its own. Neither stops the import: all four items are added behind
    // Mine.
    import_outcome r =
        import_snippets(store(), {out[0], out[1], out[2], {"Bad", "x", std::string(40, 'z')}});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(stored_list(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Mine", ";b"}, {"Alpha", ";a"}, {"Beta", ""}, {"Gamma", ""}, {"Bad", ""}}));
}

}  // namespace

}  // namespace pastrel
