#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/startup.h"
#include "fixture.h"
#include "tray/deliver.h"
#include "tray/menu.h"
#include "tray/picker_window.h"
#include "tray/tray.h"

namespace pastrel {

namespace {

class menu_test : public program_test {};

// The test store, counting every call that reads from it.
class counting_store : public forwarding_store {
  public:
    using forwarding_store::forwarding_store;
    bool key_exists(const std::string& path) override {
        ++reads;
        return inner_->key_exists(path);
    }
    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        ++reads;
        return inner_->read(path, name);
    }
    std::optional<std::vector<stored_key>> read_keys_below(const std::string& path) override {
        ++reads;
        return inner_->read_keys_below(path);
    }
    store_backend& inner() { return *inner_; }
    int reads = 0;
};

// The test store while another program holds it so that nothing can be read: every read
// fails, as SQLite's does under a lock that keeps readers out.
class lockable_store : public forwarding_store {
  public:
    using forwarding_store::forwarding_store;
    bool key_exists(const std::string& path) override {
        return !fail() && inner_->key_exists(path);
    }
    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        if (fail())
            return std::nullopt;
        return inner_->read(path, name);
    }
    std::optional<std::vector<stored_key>> read_keys_below(const std::string& path) override {
        if (fail())
            return std::nullopt;
        return inner_->read_keys_below(path);
    }
    std::uint64_t failed_reads() const override { return failed + inner_->failed_reads(); }
    std::optional<std::uint64_t> change_stamp(const std::string& path) override {
        std::optional<std::uint64_t> stamp = inner_->change_stamp(path);
        return stamp ? std::optional<std::uint64_t>(*stamp + failed) : std::nullopt;
    }
    bool locked = false;
    std::uint64_t failed = 0;

  private:
    bool fail() {
        failed += locked;
        return locked;
    }
};

// A program over a counting store, loaded with `items` (and `options`), its first popup
// already shown.
class menu_cache_test : public program_test {
  protected:
    void load(const seed_list& items, const seed_values& options = {}) {
        auto st = std::make_unique<counting_store>(make_test_store());
        counted = st.get();
        restart(std::move(st));
        seed_store(store(), items, options);
        ASSERT_TRUE(frmmain_load(*prog));
        popup();
    }
    // Opens the popup, dismissed, and gives its captions and the store reads it took.
    std::vector<std::string> popup() {
        counted->reads = 0;
        tray_notify(*prog, tray_click::left_down);
        last_reads = counted->reads;
        return plat->popups.back();
    }
    // The captions after the fixed head and the date entries.
    std::vector<std::string> popup_items() {
        std::vector<std::string> all = popup();
        return {all.begin() + 7, all.end()};
    }
    // Opens the popup until one takes no read, at most three times: a build that refreshed a
    // size changed the store itself, so the popup after it reads once more. False when every
    // popup read.
    bool settled() {
        for (int i = 0; i < 3; ++i) {
            popup();
            if (last_reads == 0)
                return true;
        }
        return false;
    }
    counting_store* counted = nullptr;
    int last_reads = 0;
};

// The option buttons show each format applied to the platform's date, and the two menu entries use
// format 0 of their group, so they match longs[0] and shorts[0].
TEST_F(menu_test, the_eight_date_formats_on_14_march_1997) {
    seed({{"A", "a"}});
    ASSERT_TRUE(frmmain_load(*prog));
    frmmain_form& f = prog->frmmain;
    const char* longs[] = {"Friday, March 14 1997", "14-March-97"};
    const char* shorts[] = {"3/14/97", "14 March", "14-Mar", "March 97", "14-3-97", "3-14-97"};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(f.opt_ldate(i).caption(), longs[i]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.opt_sdate(i).caption(), shorts[i]);
    EXPECT_EQ(f.mnu_date.caption(), "Long Date : Friday, March 14 1997");
    EXPECT_EQ(f.mnu_sdate.caption(), "Short Date : 3/14/97");
}

TEST_F(menu_test, dates_use_the_locale_names_and_leading_zeros_where_asked) {
    date_names german{
        {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
        {"Januar", "Februar", "M\xC3\xA4rz", "April", "Mai", "Juni", "Juli", "August", "September",
         "Oktober", "November", "Dezember"},
        {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov",
         "Dez"}};
    // The last field is the weekday counted from Sunday as 0: 2 January 2005 is a Sunday, and the
    // 5 given below for 14 March 1997 is a Friday. It picks the day name from the first list. For
    // this date "d" gives 2 and "dd" gives 02.
    civil_date d{2005, 1, 2, 0};
    EXPECT_EQ(format_date("dddd, mmmm d yyyy", d, german), "Sonntag, Januar 2 2005");
    EXPECT_EQ(format_date("d-mmm", {1997, 3, 14, 5}, german), "14-M\xC3\xA4r");
    EXPECT_EQ(format_date("dd/mm/yy", d, german), "02/01/05");
}

// A blank caption leaves a gap but does not end the list: with index 2 blank, index 3 still
// appears. Number -1 means no items, so a stored "A" stays out of the menu, while -5, "x" and
// 2000000000 are treated as damage and the stored items still show.
TEST_F(menu_test, the_menu_tail_shows_the_stored_captions_in_index_order) {
    struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> items;
        std::string number;
        std::vector<std::string> shown;
    } cases[] = {
        {"plain", {{"A", "a"}, {"B", "b"}}, "", {"A", "B"}},
        {"hole at 2", {{"A", "a"}, {"B", "b"}, {"", ""}, {"D", "d"}}, "", {"A", "B", "D"}},
        {"separator", {{"A", "a"}, {"-", ""}, {"C", "c"}}, "", {"A", "-", "C"}},
        {"Number -1", {{"A", "a"}}, "-1", {}},
        // A damaged Number still shows every stored item.
        {"damaged Number", {{"A", "a"}, {"B", "b"}}, "x", {"A", "B"}},
        {"Number past the last item", {{"A", "a"}}, "2000000000", {"A"}},
        {"Number below -1", {{"A", "a"}}, "-5", {"A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        seed_store(plat2.store(), c.items, {}, c.number);
        // fill_menu runs here without frmmain_load, so the test picks the date formats itself.
        prog2.state.ldate = prog2.state.sdate = "0";
        fill_menu(prog2);
        std::vector<std::string> shown;
        // Hidden entries can remain in the control array after a rebuild, so only the visible ones
        // count as shown.
        for (const auto& [index, entry] : prog2.frmmain.mnu_items.items())
            if (entry->visible())
                shown.push_back(entry->caption());
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(menu_test, an_entry_whose_item_became_blank_below_a_hole_is_hidden) {
    seed({{"A", "a"}, {"B", "b"}, {"", ""}, {"D", "d"}, {"E", "e"}});
    ASSERT_TRUE(frmmain_load(*prog));
    EXPECT_EQ(visible_menu_items().size(), 4u);
    // Blanks "E", the last item, while the hole at 2 stays. Entry 4 exists from the load and has
    // to be hidden by the rebuild.
    write_value(store(), item_key(4), "Caption", "");
    fill_menu(*prog);
    EXPECT_EQ(visible_menu_items(), (std::vector<std::string>{"A", "B", "D"}));
    // After a delete that leaves fewer items, the entries past the new top go too.
    write_value(store(), program_key, "Number", "1");
    fill_menu(*prog);
    EXPECT_EQ(visible_menu_items(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(menu_test, texts_are_kept_exactly_and_whole_and_their_size_refreshed) {
    std::string spaced = "  leading and trailing  \r\n";
    std::string huge(40000, 'x');
    // The euro sign is three bytes but one character, so this text has 40003 bytes and its size is
    // stored as 40001. The size counts characters, not bytes.
    huge += "\xE2\x82\xAC";
    seed({{"spaced", spaced}, {"huge", huge}});
    // An empty size stands for one that is out of date; loading has to write the right one back.
    // The text is plain ASCII, so its byte count below equals its character count.
    write_value(store(), item_key(0), "size", "");
    ASSERT_TRUE(frmmain_load(*prog));
    EXPECT_EQ(prog->state.item_table[0].text, spaced);
    EXPECT_EQ(prog->state.item_table[1].text, huge);
    EXPECT_EQ(stored(item_key(0), "size"), std::to_string(spaced.size()));
    EXPECT_EQ(stored(item_key(1), "size"), "40001");
    EXPECT_EQ(read_text(store(), item_key(1), "Text"), huge);
}

TEST_F(menu_test, a_left_click_rebuilds_the_popup_from_the_store) {
    seed({{"A", "a"}});
    ASSERT_TRUE(frmmain_load(*prog));
    make_key(store(), item_key(1));
    write_value(store(), item_key(1), "Caption", "B");
    write_value(store(), program_key, "Number", "1");
    plat->date = {2026, 12, 22, 2};
    tray_notify(*prog, tray_click::left_down);
    ASSERT_EQ(plat->popups.size(), 1u);
    EXPECT_EQ(plat->popups[0], (std::vector<std::string>{"About", "Settings", "Exit", "-",
                                                         "Long Date : Tuesday, December 22 2026",
                                                         "Short Date : 12/22/26", "-", "A", "B"}));
    EXPECT_TRUE(prog->frmmain.mnu_about.is_default);
}

TEST_F(menu_cache_test, an_unchanged_store_is_not_read_again_but_the_dates_are_current) {
    load({{"A", "a"}, {"B", "b"}, {"C", "c"}});
    std::vector<std::string> first = plat->popups.back();
    plat->date = {2026, 12, 23, 3};
    std::vector<std::string> second = popup();
    EXPECT_EQ(last_reads, 0);
    EXPECT_EQ(second[4], "Long Date : Wednesday, December 23 2026");
    EXPECT_NE(second[4], first[4]);
    EXPECT_EQ(std::vector<std::string>(second.begin() + 7, second.end()),
              (std::vector<std::string>{"A", "B", "C"}));
    // A chosen entry still delivers its text.
    plat->popup_choice = [](const std::vector<popup_item>&) { return 8; };  // "B"
    popup();
    EXPECT_EQ(last_reads, 0);
    EXPECT_EQ(plat->clipboard().value_or(""), "b");
}

TEST_F(menu_cache_test, another_programs_change_shows_on_the_next_popup) {
    load({{"A", "a"}, {"B", "b"}});
    // A second opening of the same store stands for the other program. Its writes bypass the
    // counting store, so the menu can't learn of them from calls made through its own store
    // object.
    std::unique_ptr<store_backend> other = open_test_store_again(counted->inner());
    struct {
        const char* name;
        std::function<void(store_backend&)> change;
        std::vector<std::string> shown;
    } cases[] = {
        {"a caption rewritten",
         [](store_backend& st) { write_value(st, item_key(1), "Caption", "B2"); },
         {"A", "B2"}},
        {"an item added",
         [](store_backend& st) {
             make_key(st, item_key(2));
             write_value(st, item_key(2), "Caption", "C");
             write_value(st, program_key, "Number", "2");
         },
         {"A", "B2", "C"}},
        {"a text rewritten",
         [](store_backend& st) { write_value(st, item_key(2), "Text", "c2"); },
         {"A", "B2", "C"}},
        {"an item blanked",
         [](store_backend& st) { write_value(st, item_key(0), "Caption", ""); },
         {"B2", "C"}},
    };
    // The cases build on each other: each change meets the store the one before it left, so their
    // order matters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*other);
        EXPECT_EQ(popup_items(), c.shown);
        // Checked before settled(), which opens more popups and overwrites last_reads. The
        // captions are compared again afterwards, so the reused menu is tested as well as the
        // fresh one.
        EXPECT_GT(last_reads, 0);
        EXPECT_TRUE(settled());
        EXPECT_EQ(popup_items(), c.shown);
    }
    // The rewritten text changed no caption, so only the table shows that it was read. The index
    // is the stored one: "C" is still 2 although the blanked item 0 has left the menu.
    EXPECT_EQ(prog->state.item_table[2].text, "c2");
}

// A write to the store builds the popup ahead, once for the writes of one commit, so that
// the click only shows it; a change after that build still shows on the click, and no
// build runs while the popup or the settings window is open.
TEST_F(menu_cache_test, a_write_to_the_store_builds_the_popup_ahead_of_the_click) {
    load({{"A", "a"}, {"B", "b"}});
    std::unique_ptr<store_backend> other = open_test_store_again(counted->inner());
    auto tail = [](const std::vector<std::string>& all) {
        return std::vector<std::string>(all.begin() + 7, all.end());
    };
    write_value(*other, item_key(1), "Caption", "B2");
    plat->sys().on_store_written();
    plat->sys().on_store_written();
    EXPECT_EQ(plat->run_posted(), 1);
    ASSERT_EQ(plat->prepared_popups.size(), 1u);
    EXPECT_EQ(tail(plat->prepared_popups[0]), (std::vector<std::string>{"A", "B2"}));
    EXPECT_EQ(popup_items(), (std::vector<std::string>{"A", "B2"}));
    EXPECT_EQ(last_reads, 0);

    write_value(*other, item_key(1), "Caption", "B3");
    plat->sys().on_store_written();
    EXPECT_EQ(popup_items(), (std::vector<std::string>{"A", "B3"}));
    plat->run_posted();
    EXPECT_EQ(tail(plat->prepared_popups.back()), (std::vector<std::string>{"A", "B3"}));

    std::size_t prepared = plat->prepared_popups.size();
    plat->popup_choice = [&](const std::vector<popup_item>&) {
        write_value(*other, item_key(1), "Text", "b while open");
        plat->sys().on_store_written();
        plat->run_posted();
        return -1;
    };
    popup();
    plat->popup_choice = nullptr;
    prog->frmmain.set_visible(true);
    write_value(*other, item_key(0), "Caption", "A2");
    plat->sys().on_store_written();
    plat->run_posted();
    EXPECT_EQ(plat->prepared_popups.size(), prepared);
    EXPECT_EQ(prog->state.item_table[1].text, "b");
    prog->frmmain.set_visible(false);
    plat->popup_choice = [](const std::vector<popup_item>&) { return 8; };  // the second item
    EXPECT_EQ(popup_items(), (std::vector<std::string>{"A2", "B3"}));
    EXPECT_EQ(plat->clipboard().value_or(""), "b while open");
}

// With many items, a change costs one whole read of the list, not a few reads per item.
TEST_F(menu_cache_test, a_changed_store_of_many_items_is_read_in_a_few_calls) {
    seed_list items;
    for (int i = 0; i < 400; ++i)
        items.emplace_back("Item " + std::to_string(i), "text " + std::to_string(i));
    load(items);
    if (!counted->inner().read_keys_below(program_key))
        GTEST_SKIP() << "this store reads value by value";
    std::unique_ptr<store_backend> other = open_test_store_again(counted->inner());
    write_value(*other, item_key(399), "Caption", "Last changed");
    std::vector<std::string> shown = popup_items();
    ASSERT_EQ(shown.size(), 400u);
    EXPECT_EQ(shown[0], "Item 0");
    EXPECT_EQ(shown[399], "Last changed");
    EXPECT_LE(last_reads, 10);
    EXPECT_EQ(prog->state.item_table[398].text, "text 398");
}

// Another program holds the store's write lock (a backup tool, sqlite3 in a transaction)
// after it changed a caption: the popup and the picker read the committed list at once,
// without waiting for the lock to go.
TEST_F(menu_cache_test, a_store_locked_by_another_program_is_read_without_waiting) {
    load({{"A", "a"}, {"B", "b"}});
    std::unique_ptr<store_backend> other = open_test_store_again(counted->inner());
    for (std::string what : {"popup", "picker"}) {
        SCOPED_TRACE(what);
        write_value(*other, item_key(1), "Caption", "B " + what);
        ASSERT_TRUE(other->begin());
        // A change inside the other program's transaction is not seen until it commits (a
        // store without transactions has none to hold).
        if (other->has_transactions())
            write_value(*other, item_key(0), "Caption", "not committed");
        auto start = std::chrono::steady_clock::now();
        std::vector<std::string> shown;
        if (what == "popup") {
            shown = popup_items();
        } else {
            plat->desk().on_hotkey();
            shown = prog->frmpicker.lst_picker.rows();
            shown.resize(2);
            close_picker(*prog);
        }
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // SQLite waits up to 2 s for a lock; a call that waited for this one took that long.
        EXPECT_LT(ms, 1000.0);
        EXPECT_EQ(shown, (std::vector<std::string>{"A", "B " + what}));
        other->rollback();
    }
}

// A store that cannot be read at all for the moment: the popup shows the list last read,
// never an empty one, and the store's list once it can be read again.
TEST_F(menu_test, a_store_that_cannot_be_read_shows_the_list_last_read) {
    auto st = std::make_unique<lockable_store>(make_test_store());
    lockable_store& lockable = *st;
    restart(std::move(st));
    seed({{"A", "a"}, {"B", "b"}});
    ASSERT_TRUE(frmmain_load(*prog));
    auto popup_items = [this] {
        tray_notify(*prog, tray_click::left_down);
        const std::vector<std::string>& all = plat->popups.back();
        return std::vector<std::string>(all.begin() + 7, all.end());
    };
    EXPECT_EQ(popup_items(), (std::vector<std::string>{"A", "B"}));
    write_value(lockable, item_key(1), "Caption", "B2");
    lockable.locked = true;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(popup_items(), (std::vector<std::string>{"A", "B"}));
    mnu_items_click(*prog, 1);
    EXPECT_EQ(plat->clipboard(), "b");
    lockable.locked = false;
    EXPECT_EQ(popup_items(), (std::vector<std::string>{"A", "B2"}));
}

TEST_F(menu_cache_test, the_programs_own_save_capture_and_delete_show_on_the_next_popup) {
    load({{"A", "a"}, {"B", "b"}, {"C", "c"}}, {{"mon", "1"}});
    frmmain_form& f = prog->frmmain;
    f.tim_clip.tick();
    struct {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> shown;
    } cases[] = {
        {"Save",
         [&] {
             f.lst_items.set_list_index(1);
             f.txt_caption.set_text("B saved");
             f.cmd_save.click();
         },
         {"A", "B saved", "C"}},
        {"capture",
         [&] {
             plat->set_clipboard("captured");
             f.tim_clip.tick();
         },
         {"A", "B saved", "C", "captured"}},
        {"Delete",
         [&] {
             f.lst_items.set_list_index(0);
             f.cmd_delete.click();
         },
         {"B saved", "C", "captured"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(popup_items(), c.shown);
        EXPECT_TRUE(settled());
        EXPECT_EQ(popup_items(), c.shown);
    }
}

TEST_F(menu_cache_test, a_build_that_wrote_to_the_store_is_not_kept) {
    load({{"A", "a"}, {"B", "b"}});
    // A wrong size is refreshed by the next build, which thereby changed the store: the
    // popup after it reads again, and only the one after that is taken as it stands.
    write_value(store(), item_key(1), "size", "7");
    EXPECT_EQ(popup_items(), (std::vector<std::string>{"A", "B"}));
    // The text "b" is one character, so the planted 7 becomes 1.
    EXPECT_EQ(stored(item_key(1), "size"), "1");
    EXPECT_EQ(popup_items(), (std::vector<std::string>{"A", "B"}));
    EXPECT_GT(last_reads, 0);
    popup();
    EXPECT_EQ(last_reads, 0);
}

// Only a left press opens the popup: a double click changes nothing, a right press shows
// the settings window and leaves the monitor running.
TEST_F(menu_test, a_double_click_changes_nothing_and_right_click_shows_settings) {
    ASSERT_TRUE(frmmain_load(*prog));
    prog->frmmain.tim_clip.set_enabled(true);
    tray_notify(*prog, tray_click::left_double);
    EXPECT_TRUE(plat->popups.empty());
    EXPECT_FALSE(prog->frmmain.visible());
    EXPECT_TRUE(prog->frmmain.tim_clip.enabled());
    tray_notify(*prog, tray_click::right_down);
    EXPECT_TRUE(plat->popups.empty());
    EXPECT_TRUE(prog->frmmain.visible());
    EXPECT_TRUE(prog->frmmain.tim_clip.enabled());
}

// A shell that refuses the icon: the program goes on, does not count the picture as shown,
// and puts the icon up when the shell comes back.
TEST_F(menu_test, a_refused_tray_icon_is_not_taken_for_shown) {
    ASSERT_TRUE(frmmain_load(*prog));
    plat->refuse_tray = true;
    // Empties the log so the counts and indexes below start at the refused add. Refused calls are
    // logged too: refused add, accepted add, refused change, accepted change make four.
    plat->tray_calls.clear();
    add_tray_icon(*prog, "tip");
    // tray_added stays true after a refusal, while tray_in_shell says whether the shell really has
    // the icon.
    EXPECT_TRUE(prog->state.tray_added);
    EXPECT_FALSE(prog->state.tray_in_shell);
    set_tray_icon(*prog, tray_picture::alternate);
    // No change is asked of a shell that has no icon.
    ASSERT_EQ(plat->tray_calls.size(), 1u);
    plat->refuse_tray = false;
    readd_tray_icon(*prog);
    EXPECT_TRUE(prog->state.tray_in_shell);
    ASSERT_EQ(plat->tray_calls.size(), 2u);
    EXPECT_EQ(plat->tray_calls[1].op, tray_op::add);
    // The picture set while there was no icon was remembered, so the new icon starts with it.
    EXPECT_EQ(plat->tray_calls[1].picture, tray_picture::alternate);
    EXPECT_EQ(prog->state.tray_shown, tray_picture::alternate);
    // A refused change is asked again on the next change.
    plat->refuse_tray = true;
    set_tray_icon(*prog, tray_picture::normal);
    // tray_shown keeps the last picture the shell accepted, so asking for the normal one again
    // still counts as a change.
    EXPECT_EQ(prog->state.tray_shown, tray_picture::alternate);
    plat->refuse_tray = false;
    set_tray_icon(*prog, tray_picture::normal);
    ASSERT_EQ(plat->tray_calls.size(), 4u);
    EXPECT_EQ(plat->tray_calls[3].op, tray_op::modify);
    EXPECT_EQ(prog->state.tray_shown, tray_picture::normal);
}

TEST_F(menu_test, the_tooltip_keeps_63_characters) {
    // The lengths lie on both sides of the limit: 10 and 63 pass whole, 64 and 200 are cut to 63.
    for (std::size_t len : {std::size_t{10}, std::size_t{63}, std::size_t{64}, std::size_t{200}}) {
        add_tray_icon(*prog, std::string(len, 't'));
        EXPECT_EQ(plat->tray_calls.back().tip.size(), std::min<std::size_t>(len, 63));
    }
}

}  // namespace

}  // namespace pastrel
