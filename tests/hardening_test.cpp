#include <gtest/gtest.h>

#include "app/startup.h"
#include "fixture.h"
#include "forms/text.h"
#include "settings/settings.h"
#include "tray/menu.h"

namespace pastrel {

namespace {

class hardening_test : public program_test {};

// A help desk with thousands of answers: every one is listed, in the menu, and kept by a
// full rewrite.
TEST_F(hardening_test, three_thousand_items_load_show_and_survive_a_rewrite) {
    constexpr int count = 3000;
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < count; ++i)
        items.emplace_back("Answer " + std::to_string(i),
                           "Dear customer,\r\nanswer " + std::to_string(i) + " \xE2\x82\xAC");
    store().begin();
    seed(items);
    store().commit();

    ASSERT_TRUE(frmmain_load(*prog));
    frmmain_form& f = prog->frmmain;
    ASSERT_EQ(f.lst_items.list_count(), count);
    EXPECT_EQ(visible_menu_items().size(), static_cast<std::size_t>(count));
    EXPECT_EQ(prog->state.item_table[count - 1].text, items[count - 1].second);

    f.lst_items.set_list_index(count - 1);
    EXPECT_EQ(f.txt_text.text(), items[count - 1].second);
    f.chk_typeit.set_value(1);
    f.cmd_apply.click();
    EXPECT_FALSE(f.cmd_apply.enabled());
    EXPECT_EQ(stored(program_key, "Number"), std::to_string(count - 1));
    for (int i : {0, 1, 1500, count - 1}) {
        EXPECT_EQ(stored(item_key(i), "Caption"), items[i].first);
        EXPECT_EQ(stored(item_key(i), "Text"), items[i].second);
    }
    EXPECT_EQ(stored(program_key, "chk_typeit"), "1");

    f.lst_items.set_list_index(1);
    f.cmd_delete.click();
    ASSERT_EQ(f.lst_items.list_count(), count - 1);
    EXPECT_EQ(stored(program_key, "Number"), std::to_string(count - 2));
    EXPECT_EQ(stored(item_key(1), "Caption"), items[2].first);
    EXPECT_EQ(stored(item_key(count - 2), "Text"), items[count - 1].second);
    EXPECT_EQ(stored(item_key(count - 1), "Caption"), "");
    EXPECT_TRUE(plat->messages.empty());
}

// Damaged values of every kind: the program starts, nothing stored is lost, and each value
// gets a safe default.
TEST_F(hardening_test, damaged_values_of_every_kind_start_safely) {
    const char* damaged[] = {"",   "   ", "x",  "1.5", "-",           "99999999999999999999",
                             "\t", "2",   "-1", "0x1", "\xFF\xFE\x00"};
    for (const char* bad : damaged) {
        for (const char* name : {"Number", "chk_wav", "mon", "ldate", "sdate", "chk_typeit"}) {
            // "-1" is a sound Number: the store of a user who deleted every item.
            if (std::string(name) == "Number" && std::string(bad) == "-1")
                continue;
            SCOPED_TRACE(std::string(name) + " = '" + bad + "'");
            headless_platform plat2(make_test_store());
            program prog2(plat2);
            store_backend& st = plat2.store();
            seed_store(st, {{"item 0", ""}, {"item 1", ""}},
                       {{"chk_wav", "1"},
                        {"mon", "1"},
                        {"ldate", "1"},
                        {"sdate", "1"},
                        {"chk_typeit", "1"}});
            write_value(st, program_key, name, bad);

            ASSERT_TRUE(frmmain_load(prog2));
            EXPECT_EQ(prog2.frmmain.lst_items.list_count(), 2);
            fill_menu(prog2);
            EXPECT_EQ(prog2.state.item_table.size(), 2u);
            long n = to_number(st.read(program_key, "Number").value_or(""));
            EXPECT_EQ(n, 1);
        }
    }
}

}  // namespace

}  // namespace pastrel
