#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "fixture.h"
#include "tray/menu.h"

namespace pastrel {

namespace {

namespace fs = std::filesystem;

class sqlite_store_test : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pastrel-sqlite-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(sqlite_store_test, values_survive_closing_and_reopening_the_file) {
    std::string path = (dir / "Varnock Inc" / "Pastrel.sqlite").string();
    {
        auto store = make_sqlite_store(path);
        make_key(*store, item_key(0));
        write_value(*store, item_key(0), "Caption", "kept \xE2\x82\xAC");
    }
    EXPECT_EQ((fs::status(dir / "Varnock Inc").permissions() & fs::perms::all),
              fs::perms::owner_all);
    auto again = make_sqlite_store(path);
    EXPECT_EQ(read_value(*again, item_key(0), "Caption"), "kept \xE2\x82\xAC");
}

// A run of reads inside an open transaction (the menu rebuilt in the middle of a rewrite)
// joins it: the transaction's own rollback still undoes everything, and the store can start
// the next one.
TEST_F(sqlite_store_test, a_run_inside_a_transaction_leaves_its_end_to_the_transaction) {
    auto store = make_sqlite_store((dir / "Pastrel.sqlite").string());
    // The store's transactions are real, so a rollback must undo.
    EXPECT_TRUE(store->has_transactions());
    make_key(*store, item_key(0));
    write_value(*store, item_key(0), "Caption", "before");
    ASSERT_TRUE(store->begin());
    write_value(*store, item_key(0), "Caption", "inside");
    {
        store_run run(*store);
        EXPECT_EQ(read_value(*store, item_key(0), "Caption"), "inside");
    }
    store->rollback();
    EXPECT_EQ(read_value(*store, item_key(0), "Caption"), "before");
    ASSERT_TRUE(store->begin());
    write_value(*store, item_key(0), "Caption", "after");
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(
        read_value(*make_sqlite_store((dir / "Pastrel.sqlite").string()), item_key(0), "Caption"),
        "after");
}

// A store that cannot be opened: the program runs on its defaults, says so once, and a
// file that is not a store is left as it was.
TEST_F(sqlite_store_test, an_unusable_store_file_runs_on_defaults_and_is_left_alone) {
    fs::create_directories(dir);
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    std::ofstream(dir / "not-a-store.sqlite") << "the user's own file, not a database";
    const fs::path paths[] = {dir / "blocker" / "sub" / "Pastrel.sqlite",
                              dir / "not-a-store.sqlite"};
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.string());
        headless_platform plat(make_sqlite_store(path.string()));
        program prog(plat);
        ASSERT_TRUE(frmmain_load(prog));
        EXPECT_EQ(plat.messages.size(), 1u);
        EXPECT_TRUE(prog.frmmain.opt_ldate(0).value());
        EXPECT_EQ(prog.frmmain.txt_wavfile.text(), default_wavfile);
        EXPECT_EQ(prog.frmmain.lst_items.list_count(), 0);
    }
    std::ifstream in(dir / "not-a-store.sqlite");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "the user's own file, not a database");
}

}  // namespace

}  // namespace pastrel
