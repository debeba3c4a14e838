#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "fixture.h"
#include "tray/deliver.h"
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

// The whole read of the keys below one key gives each direct child with its values, whatever
// the case of the stored paths, and nothing of deeper keys or of keys whose names only
// begin the same way.
TEST_F(sqlite_store_test, the_keys_below_a_key_are_read_whole_in_one_pass) {
    auto store = make_sqlite_store((dir / "Pastrel.sqlite").string());
    const std::string other_keys[] = {
        "Software\\Varnock Inc\\Pastrel2\\0", "Software\\Varnock Inc\\Pastrel_\\0",
        "Software\\Varnock Inc\\PastrelA\\0", "Software\\Varnock Inc\\Pastrel\\1\\deeper"};
    for (const std::string& key : other_keys) {
        make_key(*store, key);
        write_value(*store, key, "Caption", "not below");
    }
    make_key(*store, item_key(0));
    write_value(*store, item_key(0), "Caption", "zero");
    write_value(*store, item_key(0), "Text", std::string("a\0b", 3));
    make_key(*store, item_key(1));
    // Written by another program in another case: still the same key.
    make_key(*store, "SOFTWARE\\varnock inc\\PASTREL\\2");
    write_value(*store, "software\\VARNOCK INC\\pastrel\\2", "CAPTION", "two");

    std::optional<std::vector<stored_key>> keys = store->read_keys_below(program_key);
    ASSERT_TRUE(keys);
    std::vector<std::string> seen;
    for (const stored_key& key : *keys) {
        std::string line = key.name + ":";
        for (const auto& [name, value] : key.values)
            line += " " + name + "=" + value;
        seen.push_back(line);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"0: Caption=zero Text=" + std::string("a\0b", 3),
                                              "1:", "2: CAPTION=two"}));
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
        plat.run_posted();  // the message comes once the tray host has docked the icon
        EXPECT_EQ(plat.messages.size(), 1u);
        EXPECT_TRUE(prog.frmmain.opt_ldate(0).value());
        EXPECT_EQ(prog.frmmain.txt_wavfile.text(), default_wavfile);
        EXPECT_EQ(prog.frmmain.lst_items.list_count(), 0);
    }
    std::ifstream in(dir / "not-a-store.sqlite");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "the user's own file, not a database");
}

// What a program started on a store in a folder it cannot write finds; 0 when every
// snippet shows and delivers and the one message says that changes are not kept. Run in a
// child process, which as root takes the user "nobody" first: root writes anywhere.
int check_read_only_folder(const fs::path& top,
                           const fs::path& dir,
                           const std::string& path,
                           bool writable) {
    if (::geteuid() == 0) {
        if (::chown(top.c_str(), 65534, 65534) != 0)
            return 10;
        for (const auto& entry : fs::recursive_directory_iterator(top))
            if (::chown(entry.path().c_str(), 65534, 65534) != 0)
                return 10;
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 10;
    }
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, ec);
    if (ec || ::access(dir.c_str(), W_OK) == 0)
        return 11;
    headless_platform plat(make_sqlite_store(path));
    program prog(plat);
    if (!frmmain_load(prog))
        return 1;
    plat.run_posted();  // the message comes once the tray host has docked the icon
    if (prog.frmmain.lst_items.rows() != std::vector<std::string>{"Alpha", "Beta"})
        return 2;
    fill_menu(prog);
    if (!prog.frmmain.mnu_items(1).visible() || prog.frmmain.mnu_items(1).caption() != "Beta")
        return 3;
    mnu_items_click(prog, 1);
    if (plat.clipboard() != "beta\r\ntext")
        return 4;
    if (writable)
        return plat.messages.empty() && write_value(plat.store(), item_key(0), "Caption", "new")
                   ? 0
                   : 7;
    if (plat.messages.size() != 1 ||
        plat.messages[0].prompt.find("can only be read") == std::string::npos)
        return 5;
    // A change is refused; the file keeps what it held.
    if (write_value(plat.store(), item_key(0), "Caption", "changed") ||
        read_caption(plat.store(), 0) != "Alpha")
        return 6;
    return 0;
}

// A WAL store in a folder the user cannot write. Closed cleanly, it has no -wal or -shm file
// left, SQLite cannot make them there, and the store is opened for reading only. A store
// whose last program ended without closing it still has both, with its last change in the
// -wal file: it reads and even writes as usual.
TEST_F(sqlite_store_test, a_store_in_a_read_only_folder_shows_and_delivers_every_snippet) {
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed cleanly" : "ended without closing");
        fs::remove_all(dir);
        fs::path folder = dir / "Varnock Inc";
        std::string path = (folder / "Pastrel.sqlite").string();
        pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            auto store = make_sqlite_store(path);
            seed_store(*store, {{"Alpha", "alpha text"}, {"Beta", "beta\r\ntext"}});
            if (!closed)
                ::_exit(0);
            store.reset();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_EQ(fs::exists(path + "-wal"), !closed);

        pid_t reader = ::fork();
        ASSERT_GE(reader, 0);
        if (reader == 0) {
            int code = 12;
            try {
                code = check_read_only_folder(dir, folder, path, !closed);
            } catch (...) {
            }
            ::_exit(code);
        }
        ASSERT_EQ(::waitpid(reader, &status, 0), reader);
        fs::permissions(folder, fs::perms::owner_all);
        fs::permissions(dir, fs::perms::owner_all);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "1 no start, 2 list, 3 menu, 4 delivery, 5 message, 6 a write landed, 7 no write, "
               "10/11 the folder could not be made read-only, 12 an exception";
    }
}

}  // namespace

}  // namespace pastrel
