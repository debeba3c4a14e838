/*
 * Deletes rows through the settings form and checks that the store, the list on the form and the
 * tray menu still agree. Most tests take one path: load seeds the store and loads the form,
 * delete_row selects a row and clicks the button, and stored_items reads back what is left. Loops
 * over several cases call restart before load, so that no case sees the leavings of the one
 * before. Other tests write and read the dump file directly, or make it fail during a delete.
 * Beside the list runs prog->state.row_index, with one entry per row and -1 for a row that is not
 * stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/startup.h"
#include "fixture.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "settings/delete.h"
#include "tray/menu.h"

namespace pastrel {

namespace {

namespace fs = std::filesystem;

using items = std::vector<std::pair<std::string, std::string>>;

// The items 0 .. Number as (caption, text), each checked against its stored size.
items stored_items(store_backend& store) {
    items out;
    // Number holds the last index, not the count: three items give 2, and -1 gives an empty result
    // because the loop never runs.
    long top = to_number(read_value(store, program_key, "Number"));
    for (long i = 0; i <= top; ++i) {
        std::string text = read_text(store, item_key(i), "Text");
        out.emplace_back(read_text(store, item_key(i), "Caption"), text);
        // A hole, an item with a blank caption, is not held to a stored size. It is still
        // returned, so positions in the result match the stored indexes.
        if (!trim(out.back().first).empty()) {
            EXPECT_EQ(read_text(store, item_key(i), "size"), std::to_string(char_count(text)))
                << "item " << i;
        }
    }
    return out;
}

// Gives the captions that the list and the menu should show: holes are left out and outer spaces
// trimmed, so " A " is expected as "A".
std::vector<std::string> visible_captions(const items& all) {
    std::vector<std::string> out;
    for (const auto& [caption, text] : all) {
        if (!trim(caption).empty())
            out.push_back(trim(caption));
    }
    return out;
}

// Binary mode keeps each CR LF as stored, which the exact comparison of the dump needs. A file
// that cannot be opened gives an empty string.
std::string file_text(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held; the stream closes on return, so the data is there for the next
// reader.
void write_file(const std::string& path, const std::string& data) {
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    out << data;
}

class delete_test : public program_test {
  protected:
    // Seeding comes first because loading the form fills the list from the store. A failed
    // assertion here leaves just this helper, and the calling test goes on.
    void load(const items& seeded) {
        seed(seeded);
        ASSERT_TRUE(frmmain_load(*prog));
    }
    // The row is a position in the list, not a stored index. With a hole at index 2, row 2 is the
    // item stored at index 3.
    void delete_row(int row) {
        prog->frmmain.lst_items.set_list_index(row);
        prog->frmmain.cmd_delete.click();
    }
};

TEST_F(delete_test, the_chosen_item_and_its_exact_copies_go_and_the_rest_move_down) {
    // In the case of the exact copies, row 0 takes items 0, 2 and 4 with it, since " A " with "a "
    // matches once trimmed. "A" with "x" stays because its text differs, and Number drops from 4
    // to 1.
    struct {
        const char* name;
        items seeded;
        int row;
        // The items expected from index 0 to Number afterwards, with a remaining hole written as
        // two empty strings.
        items left;
    } cases[] = {
        {"second of three", {{"A", "a"}, {"B", "b"}, {"C", "c"}}, 1, {{"A", "a"}, {"C", "c"}}},
        {"the only item", {{"A", "a"}}, 0, {}},
        {"exact copies, spaces aside",
         {{"A", "a"}, {"B", "b"}, {"A", "a"}, {"A", "x"}, {" A ", "a "}},
         0,
         {{"B", "b"}, {"A", "x"}}},
        {"a star is only a star",
         {{"*", "*"}, {"?", "?"}, {"[a-c", "#"}, {"a", "1"}},
         0,
         {{"?", "?"}, {"[a-c", "#"}, {"a", "1"}}},
        {"an unclosed bracket is no error",
         {{"*", "*"}, {"[a-c", "#"}, {"b", "2"}},
         1,
         {{"*", "*"}, {"b", "2"}}},
        {"case counts", {{"abc", "x"}, {"ABC", "x"}}, 1, {{"abc", "x"}}},
        {"quotes, commas and line breaks survive",
         {{"say \"hi\"", "a, \"b\"\r\nline 2\n"},
          {"x,y", "\"\""},
          {"gone", "g"},
          {"\"", "  spaced  \r\n"}},
         2,
         {{"say \"hi\"", "a, \"b\"\r\nline 2\n"}, {"x,y", "\"\""}, {"\"", "  spaced  \r\n"}}},
        {"the row below a hole is the right item",
         {{"A", "a"}, {"B", "b"}, {"", ""}, {"D", "d"}, {"E", "e"}},
         2,
         {{"A", "a"}, {"B", "b"}, {"", ""}, {"E", "e"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        load(c.seeded);
        long old_top = static_cast<long>(c.seeded.size()) - 1;
        delete_row(c.row);

        EXPECT_TRUE(plat->messages.empty());
        // The size is made signed before 1 is taken off, so that deleting the only item expects
        // "-1" and not a huge wrapped number.
        EXPECT_EQ(stored(program_key, "Number"),
                  std::to_string(static_cast<long>(c.left.size()) - 1));
        EXPECT_EQ(stored_items(store()), c.left);
        // The slots between the new end and the old one must be emptied. With five items cut to
        // two, these are the indexes 2, 3 and 4.
        for (long i = static_cast<long>(c.left.size()); i <= old_top; ++i) {
            EXPECT_EQ(stored(item_key(i), "Caption"), "") << "old index " << i;
            EXPECT_EQ(stored(item_key(i), "Text"), "") << "old index " << i;
        }
        EXPECT_EQ(rows(), visible_captions(c.left));
        EXPECT_EQ(visible_menu_items(), visible_captions(c.left));
        EXPECT_EQ(prog->frmmain.lst_items.list_index(), -1);
        EXPECT_FALSE(fs::exists(fs::u8path(dump_file_path(*prog))));
    }
}

// A Number damaged after loading is recovered from the items, as the menu build does, so
// Delete works on every item the menu shows.
TEST_F(delete_test, a_damaged_number_is_recovered_as_the_menu_does) {
    for (const char* damaged : {"", "junk", "-5", "2000000000"}) {
        SCOPED_TRACE(damaged);
        restart();
        load({{"A", "a"}, {"B", "b"}, {"C", "c"}});
        // The damage comes after load, so the list was filled from a good Number. The delete must
        // still find three items and store 1 as the new last index.
        write_value(store(), program_key, "Number", damaged);
        fill_menu(*prog);
        EXPECT_EQ(visible_menu_items(), (std::vector<std::string>{"A", "B", "C"}));
        delete_row(1);
        EXPECT_TRUE(plat->messages.empty());
        EXPECT_EQ(stored(program_key, "Number"), "1");
        EXPECT_EQ(stored_items(store()), (items{{"A", "a"}, {"C", "c"}}));
        EXPECT_TRUE(is_blank(stored(item_key(2), "Caption")));
        EXPECT_EQ(rows(), (std::vector<std::string>{"A", "C"}));
        EXPECT_EQ(visible_menu_items(), (std::vector<std::string>{"A", "C"}));
    }
}

TEST_F(delete_test, the_dump_file_keeps_every_field_exactly) {
    std::string path = dump_file_path(*prog);
    write_dump_file(path, {{"A", "a"}, {"say \"hi\"", "x,\r\ny"}});
    // Quotes inside a field are doubled and a line break stays raw between its quotes, so these
    // two records take three lines before the closing line with their count.
    EXPECT_EQ(file_text(path), "\"A\",\"a\"\r\n\"say \"\"hi\"\"\",\"x,\r\ny\"\r\n#end 2\r\n");

    // The third table puts text that looks like a closing line inside fields, where the quotes
    // must keep it plain data. The last one mixes records with and without the third field, and
    // with the flag set and not set.
    std::vector<dump_record> tables[] = {
        {},
        {{"", ""}, {"\"", "\"\""}, {",", "\r\n"}, {"  a ", "\n\n"}},
        {{"#end 0", "\"\r\n#end 1\r\n\""}, {"\xC3\xA4", "\",\""}},
        {{"T", "{{date}}", "", true}, {"U", "u", ";u", true}, {"V", "v", ";v", false}},
    };
    for (const auto& records : tables) {
        write_dump_file(path, records);
        EXPECT_EQ(read_dump_file(path), records);
    }
}

TEST_F(delete_test, a_dump_cut_short_or_damaged_is_refused) {
    std::string path = dump_file_path(*prog);
    // A finished dump needs closed quotes, a count equal to its records and a line end after the
    // count, with nothing behind it. The second last group of faults is in the number of fields or
    // in an unknown word as the fourth.
    const char* damaged[] = {
        "",
        "\"A\",\"a\"\r\n",
        "\"A\",\"a\"\r\n#end 2\r\n",
        "\"A\",\"a\r\n#end 1\r\n",
        "\"A\",\"a\"\r\n#end 1\r\n\"B\",\"b\"\r\n",
        "\"A\";\"a\"\r\n#end 1\r\n",
        "\"A\",\"a\"\r\n#end 1",
        "\"A\",\"a\",\"\"\r\n#end 1\r\n",
        "\"A\",\"a\",\"\",\"other\"\r\n#end 1\r\n",
        "\"A\",\"a\",\";a\",\"fields\",\"more\"\r\n#end 1\r\n",
    };
    for (const char* data : damaged) {
        SCOPED_TRACE(data);
        write_file(path, data);
        // Returning at all is the failure. An exception of another type passes the handler below
        // and fails the test too.
        try {
            read_dump_file(path);
            ADD_FAILURE() << "taken for a finished dump";
        } catch (const run_error& e) {
            EXPECT_EQ(e.number(), err_bad_file_format);
        }
    }
}

TEST_F(delete_test, a_dump_that_cannot_be_written_leaves_the_store_as_it_was) {
    const std::string report = "And error Happend please report this to support@varnock.com : ";
    struct {
        const char* name;
        // Prepares the folder handed out as the private one and returns it.
        std::function<std::string(const fs::path& base)> folder;
        std::string message;
    } cases[] = {
        {"missing folder", [](const fs::path& base) { return (base / "missing").u8string(); },
         report + "Path not found 76"},
        {"dump name taken by a folder",
         [](const fs::path& base) {
             // The inner folder keeps the taken name from being removed like an empty directory,
             // so the dump cannot clear its way.
             fs::create_directories(base / "taken" / dump_file_name / "inside");
             return (base / "taken").u8string();
         },
         report + "Path/File access error 75"},
        {"disk full",
         [](const fs::path& base) {
             // The link opens like a normal file, but writes to /dev/full fail for lack of space,
             // so the error comes while writing. An empty result tells the loop that the device or
             // the link is not to be had.
             std::error_code ec;
             fs::create_directories(base / "full");
             fs::create_symlink("/dev/full", base / "full" / dump_file_name, ec);
             return ec || !fs::exists("/dev/full") ? std::string() : (base / "full").u8string();
         },
         report + "Device I/O error 57"},
    };
    items seeded{{"A", "a"}, {"B", "b"}, {"C", "c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        load(seeded);
        std::string folder = c.folder(fs::u8path(plat->sys().program_dir()));
        // The disk-full case comes last, so the others have run when it is skipped.
        if (folder.empty())
            GTEST_SKIP() << "no /dev/full here: the full-disk case did not run";
        // Set after load, so the delete is the step that meets the unusable folder.
        plat->private_folder = folder;
        delete_row(1);
        // Stops the test when there is no message, since the next lines read the first one.
        ASSERT_EQ(plat->messages.size(), 1u);
        EXPECT_EQ(plat->messages[0].prompt, c.message);
        EXPECT_EQ(plat->messages[0].buttons, mb_ok);
        EXPECT_EQ(plat->messages[0].title, application_title);
        EXPECT_EQ(stored(program_key, "Number"), "2");
        EXPECT_EQ(stored_items(store()), seeded);
        EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C"}));
    }
}

TEST_F(delete_test, a_dump_left_behind_by_an_interrupted_delete_is_not_read) {
    load({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    // The leftover holds two complete records with a matching count and then a third cut short.
    // Had the delete read it, X and Y would turn up in the store.
    write_file(dump_file_path(*prog), "\"X\",\"x\"\r\n\"Y\",\"y\"\r\n#end 2\r\n\"Z\",\"");
    delete_row(0);
    EXPECT_TRUE(plat->messages.empty());
    EXPECT_EQ(stored_items(store()), (items{{"B", "b"}, {"C", "c"}}));
    EXPECT_FALSE(fs::exists(fs::u8path(dump_file_path(*prog))));
}

TEST_F(delete_test, a_row_added_and_not_stored_only_leaves_the_list) {
    load({{"A", "a"}, {"B", "b"}});
    frmmain_form& f = prog->frmmain;
    // Each added row gets its -1 in row_index, so both lists stay the same length. Deleting row 2
    // must drop one entry from each and leave the store alone.
    for (int i = 0; i < 2; ++i) {
        f.lst_items.add_item("NEW-ITEM");
        prog->state.row_index.push_back(-1);
    }
    delete_row(2);
    EXPECT_TRUE(plat->messages.empty());
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "NEW-ITEM"}));
    EXPECT_EQ(prog->state.row_index, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(stored_items(store()), (items{{"A", "a"}, {"B", "b"}}));
}

TEST_F(delete_test, a_delete_keeps_what_is_not_applied_yet_and_is_no_change_itself) {
    // The three states differ in pending changes and in Apply: no changes with Apply untouched,
    // changes with Apply on, and changes with Apply switched off again.
    enum class before { clean, unapplied, apply_not_taken };
    for (before b : {before::clean, before::unapplied, before::apply_not_taken}) {
        SCOPED_TRACE(static_cast<int>(b));
        restart();
        load({{"A", "a"}, {"B", "b"}, {"C", "c"}});
        // The handlers below are set after load, so from here on a delete that changed these
        // controls through them would switch Apply on and be noticed.
        frmmain_form& f = prog->frmmain;
        // The settings screen's change tracking.
        f.chk_typeit.on_click = [&f] { f.cmd_apply.set_enabled(true); };
        for (const auto& [i, option] : f.opt_sdate.items()) {
            // The index is copied into the lambda by name because C++17 does not let a lambda
            // capture a structured binding directly, and the handler outlives the loop.
            option->on_click = [this, &f, i = i] {
                prog->state.sdate = std::to_string(i);
                f.cmd_apply.set_enabled(true);
            };
        }
        bool changed = b != before::clean;
        if (changed) {
            f.chk_typeit.set_value(1);
            f.opt_sdate(3).set_value(true);
            f.txt_wavfile.set_text("c:\\sounds\\new.wav");
            f.lst_items.add_item("NEW-ITEM");
            prog->state.row_index.push_back(-1);
        }
        if (b == before::apply_not_taken)
            f.cmd_apply.set_enabled(false);
        bool apply = f.cmd_apply.enabled();
        // No selection is -1, so -2 can stand for a handler that never ran. The final check for -1
        // thus proves that the click handler ran and last saw no row selected.
        int last_row_told = -2;
        f.lst_items.on_click = [&] { last_row_told = f.lst_items.list_index(); };

        delete_row(1);

        EXPECT_EQ(stored_items(store()), (items{{"A", "a"}, {"C", "c"}}));
        EXPECT_EQ(f.cmd_apply.enabled(), apply);
        EXPECT_EQ(f.chk_typeit.value(), changed ? 1 : 0);
        EXPECT_EQ(f.opt_sdate(3).value(), changed);
        EXPECT_EQ(prog->state.sdate, changed ? "3" : "0");
        EXPECT_EQ(f.txt_wavfile.text(), changed ? "c:\\sounds\\new.wav" : default_wavfile);
        // The stored value stays "0" even where the box shows 1, so the delete must not save
        // pending settings along the way.
        EXPECT_EQ(stored(program_key, "chk_typeit"), "0");
        std::vector<std::string> shown{"A", "C"};
        if (changed)
            shown.push_back("NEW-ITEM");
        EXPECT_EQ(rows(), shown);
        EXPECT_EQ(prog->state.row_index.size(), shown.size());
        EXPECT_EQ(last_row_told, -1);
    }
}

TEST_F(delete_test, a_store_without_transactions_cut_off_anywhere_keeps_every_item_whole) {
    items seeded{{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}, {"C", "c"}, {"E", "e"}};
    items kept{{"A", "a"}, {"B", "b"}, {"D", "d"}, {"E", "e"}};
    // Each round allows one write more than the last, so the cut falls at every point in turn
    // until a delete gets through. The limit of 500 keeps a delete that never finishes from
    // looping forever.
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        ASSERT_LT(allowed, 500) << "the delete never finished";
        auto owned = std::make_unique<cut_off_store>(make_test_store());
        // The reference is taken before ownership moves into restart, as the test still has to set
        // the limit and read the cut flag.
        cut_off_store& st = *owned;
        restart(std::move(owned));
        load(seeded);
        // The limit starts after load, so the writes that seed the store do not use it up.
        st.writes_left = allowed;
        delete_row(2);

        st.writes_left = -1;
        items now = stored_items(store());
        items visible;
        for (const auto& item : now) {
            if (!trim(item.first).empty())
                visible.push_back(item);
        }
        // A cut may leave C in place or an item in two slots while the rest move down, and both
        // pass. A kept item that is nowhere to be found does not.
        for (const auto& item : kept)
            EXPECT_NE(std::find(visible.begin(), visible.end(), item), visible.end())
                << "lost " << item.first;
        // Each visible pair must be one that was seeded. Caption "D" with text "c" would mean that
        // a slot was shown while half written.
        for (const auto& item : visible)
            EXPECT_NE(std::find(seeded.begin(), seeded.end(), item), seeded.end())
                << "half written " << item.first << " / " << item.second;
        EXPECT_EQ(rows(), visible_captions(now));
        EXPECT_EQ(plat->messages.size(), st.cut ? 1u : 0u);
        // A run that was not cut must give exactly the kept items, without doubles or holes, and
        // it ends the loop.
        if (!st.cut) {
            EXPECT_EQ(now, kept);
            break;
        }
    }
}

}  // namespace

}  // namespace pastrel
