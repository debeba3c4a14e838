#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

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

// The temporary folder is named by TMPDIR here and by TMP / TEMP on Windows; each case sets
// all three and puts back what was there.
class temp_folder_override {
  public:
    explicit temp_folder_override(const std::string& dir) {
        for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            set(std::string(name) + "=" + dir);
        }
    }
    ~temp_folder_override() {
        for (const auto& [name, old] : saved_) {
            set(name + "=" + old.value_or(""));
            // "NAME=" removes the variable on Windows, "NAME" on POSIX; each is harmless on
            // the other.
            if (!old)
                set(name);
        }
    }

  private:
    // putenv keeps the string it is given, so each one lives until the process ends.
    static void set(const std::string& assignment) {
        // A deque never moves its elements, so the strings stay where putenv saw them.
        static std::deque<std::string> kept;
        kept.push_back(assignment);
        putenv(&kept.back()[0]);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Where no private folder can be made, the headless platform says so with an empty path
// instead of trying for ever or throwing; a delete then fails with its message.
class no_temp_folder_test : public hardening_test {
  protected:
    void SetUp() override {
        hardening_test::SetUp();
        scratch = std::filesystem::path(plat->sys().private_dir()) / "scratch";
        std::filesystem::create_directories(scratch);
    }
    // The private folder a new platform makes while `dir` is the temporary folder.
    std::string private_dir_under(const std::filesystem::path& dir) {
        headless_platform plat2(make_test_store());
        temp_folder_override tmp(dir.string());
        return plat2.sys().private_dir();
    }
    std::filesystem::path scratch;
};

TEST_F(no_temp_folder_test, a_missing_or_plain_file_temporary_folder_gives_an_empty_path) {
    std::filesystem::path plain = scratch / "plain file";
    { std::ofstream(plain) << "x"; }
    for (const std::filesystem::path& dir : {plain, scratch / "missing"}) {
        SCOPED_TRACE(dir.string());
        EXPECT_EQ(private_dir_under(dir), "");
    }
}

TEST_F(no_temp_folder_test, a_read_only_temporary_folder_gives_an_empty_path) {
    namespace fs = std::filesystem;
    fs::path read_only = scratch / "read only";
    fs::create_directories(read_only);
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
    // A user whom a read-only folder does not stop (root) cannot see this case.
    std::error_code ec;
    bool holds = !fs::create_directory(read_only / "probe", ec);
    if (holds) {
        EXPECT_EQ(private_dir_under(read_only), "");
    }
    fs::permissions(read_only, fs::perms::owner_all);
    if (!holds)
        GTEST_SKIP() << "a read-only folder does not stop this user";
}

}  // namespace

}  // namespace pastrel
