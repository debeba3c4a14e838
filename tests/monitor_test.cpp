#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "app/startup.h"
#include "fixture.h"
#include "forms/text.h"
#include "monitor/monitor.h"
#include "tray/deliver.h"
#include "tray/menu.h"
#include "tray/tray.h"

namespace pastrel {

namespace {

// The test store, seen through a window: it counts reads and can refuse the writes of one
// value name, with or without transactions.
class watched_store : public forwarding_store {
  public:
    using forwarding_store::forwarding_store;
    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        ++reads;
        return inner_->read(path, name);
    }
    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        if (name == refused)
            return false;
        return inner_->write(path, name, value);
    }
    bool has_transactions() const override { return transactions && inner_->has_transactions(); }
    bool begin() override { return transactions ? inner_->begin() : true; }
    bool begin_reads() override { return transactions ? inner_->begin_reads() : true; }
    bool commit() override { return transactions ? inner_->commit() : true; }
    void rollback() override {
        if (transactions)
            inner_->rollback();
    }

    int reads = 0;
    std::string refused;
    bool transactions = true;
};

using items = std::vector<std::pair<std::string, std::string>>;

class monitor_test : public program_test {
  protected:
    monitor_test() {
        auto st = std::make_unique<watched_store>(make_test_store());
        watched = st.get();
        restart(std::move(st));
    }

    // Loads a store holding `list` with Monitor and Type It as given, and runs the tick that
    // follows the timer's start.
    void load(bool monitor, bool type_it, const items& list = {{"Alpha", "a"}, {"Beta", "b"}}) {
        seed(list);
        write_value(store(), program_key, "mon", monitor ? "1" : "0");
        write_value(store(), program_key, "chk_typeit", type_it ? "1" : "0");
        ASSERT_TRUE(frmmain_load(*prog));
        tim().tick();
    }

    timer& tim() { return prog->frmmain.tim_clip; }
    frmmain_form& f() { return prog->frmmain; }

    // Another program puts text on the clipboard.
    void copy(const std::string& text, bool secret = false) { plat->set_clipboard(text, secret); }

    std::vector<tray_request> modifies() const {
        std::vector<tray_request> out;
        for (const tray_request& r : plat->tray_calls) {
            if (r.op == tray_op::modify)
                out.push_back(r);
        }
        return out;
    }

    watched_store* watched = nullptr;
};

TEST_F(monitor_test, text_there_when_monitoring_starts_stays_there_and_is_not_captured) {
    plat->set_clipboard("copied before");
    load(true, false);
    EXPECT_EQ(plat->clipboard(), "copied before");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(stored(program_key, "Number"), "1");
    EXPECT_FALSE(tim().needs_ticks());
    // A repeated notification of the same text changes nothing.
    plat->clip().on_changed();
    tim().tick();
    EXPECT_EQ(rows().size(), 2u);

    copy("copied after");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta", "copied after"}));
    EXPECT_EQ(prog->state.row_index, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(stored(item_key(2), "Caption"), "copied after");
    EXPECT_EQ(stored(item_key(2), "Text"), "copied after");
    EXPECT_EQ(stored(program_key, "Number"), "2");
    EXPECT_EQ(prog->state.top_index, 2);
    fill_menu(*prog);
    EXPECT_EQ(visible_menu_items(), (std::vector<std::string>{"Alpha", "Beta", "copied after"}));
}

// While the timer was off nothing is watched; the text copied meanwhile is taken up by the
// look that follows its return.
TEST_F(monitor_test, text_copied_while_the_timer_was_off_is_captured_when_it_comes_back) {
    load(true, false);
    tim().set_enabled(false);
    copy("while off");
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(prog->state.last_clip.empty());
    tim().set_enabled(true);
    EXPECT_EQ(rows().back(), "while off");
    EXPECT_TRUE(tim().needs_ticks());
    tim().tick();
    EXPECT_EQ(rows().size(), 3u);
}

// Monitoring switched on from the settings screen: the first look is taken the moment the
// timer comes on, so a copy that the platform reports after it is a new copy, also when the
// clipboard already held it before the first tick ran.
TEST_F(monitor_test, a_copy_made_right_after_monitoring_starts_is_captured) {
    plat->set_clipboard("there before");
    load(false, false);
    EXPECT_FALSE(tim().enabled());
    f().chk_value.set_value(1);
    tim().set_enabled(true);
    // The copy lands before the timer's first tick; its report comes after that tick.
    plat->set_clipboard("copied right after");
    tim().tick();
    plat->clip().on_changed();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta", "copied right after"}));
}

TEST_F(monitor_test, which_copies_become_items) {
    struct {
        const char* name;
        std::vector<std::string> copies;
        std::vector<std::string> added;
    } cases[] = {
        {"the same text twice", {"x", "x"}, {"x"}},
        {"a caption apart from spaces", {"  Alpha  "}, {}},
        {"a caption in other case", {"alpha"}, {"alpha"}},
        {"an item's text, not its caption", {"a"}, {"a"}},
        {"a text again after another", {"x", "y", "x"}, {"x", "y"}},
        {"an empty text", {""}, {}},
        {"only spaces", {"     "}, {}},
        {"spaces around", {"  z  "}, {"z"}},
        {"invalid UTF-8", {"ab\xff\xc3"}, {"ab\xEF\xBF\xBD\xEF\xBF\xBD"}},
        {"NUL characters", {std::string("a\0b\0", 4)}, {"ab"}},
        {"only a NUL", {std::string(1, '\0')}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        seed_store(plat2.store(), {{"Alpha", "a"}, {"Beta", "b"}}, {{"mon", "1"}});
        ASSERT_TRUE(frmmain_load(prog2));
        prog2.frmmain.tim_clip.tick();
        for (const std::string& text : c.copies) {
            plat2.set_clipboard(text);
        }
        std::vector<std::string> expected{"Alpha", "Beta"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(prog2.frmmain.lst_items.rows(), expected);
        EXPECT_EQ(read_value(plat2.store(), program_key, "Number"),
                  std::to_string(expected.size() - 1));
        for (std::size_t i = 0; i < c.added.size(); ++i)
            EXPECT_EQ(trim(read_text(plat2.store(), item_key(static_cast<long>(i) + 2), "Text")),
                      c.added[i]);
    }
}

TEST_F(monitor_test, a_long_text_is_kept_as_its_first_100_characters_and_taken_again_later) {
    std::string text, first100;
    for (int i = 0; i < 250; ++i) {
        std::string ch = i % 7 == 0 ? "\xC3\xA9" : std::string(1, static_cast<char>('a' + i % 26));
        text += ch;
        if (i < 100)
            first100 += ch;
    }
    load(true, false);
    copy(text);
    EXPECT_EQ(stored(item_key(2), "Caption"), first100);
    EXPECT_EQ(stored(item_key(2), "Text"), first100);
    EXPECT_EQ(rows().back(), first100);
    // The caption is shorter than the text, so the full text is no duplicate of it.
    copy("something else");
    copy(text);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"Alpha", "Beta", first100, "something else", first100}));
    EXPECT_EQ(stored(program_key, "Number"), "4");
}

TEST_F(monitor_test, a_huge_text_is_taken_safely) {
    load(true, false);
    std::string huge(10 << 20, 'q');  // 10 MB
    huge[5000] = '\0';
    huge[6000] = '\xff';
    copy(huge);
    EXPECT_EQ(stored(item_key(2), "Caption"), std::string(100, 'q'));
    EXPECT_EQ(stored(item_key(2), "Text"), std::string(100, 'q'));
    plat->clip().on_changed();
    EXPECT_EQ(rows().size(), 3u);
}

// The list counts, not Number: with 30 rows or more nothing is captured, and the text that
// met the full list is not taken later while it stays on the clipboard.
TEST_F(monitor_test, a_full_list_captures_nothing_then_or_later) {
    for (bool added_by_add : {false, true}) {
        SCOPED_TRACE(added_by_add ? "31 rows, one made by Add" : "30 rows");
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        store_backend& st = plat2.store();
        seed_list full;
        for (int i = 0; i < capture_limit; ++i)
            full.emplace_back("item " + std::to_string(i), "text");
        seed_store(st, full, {{"mon", "1"}});
        ASSERT_TRUE(frmmain_load(prog2));
        timer& t = prog2.frmmain.tim_clip;
        list_box& list = prog2.frmmain.lst_items;
        t.tick();
        if (added_by_add) {
            list.add_item("new item");
            prog2.state.row_index.push_back(-1);
        }
        std::size_t before = list.rows().size();
        plat2.set_clipboard("too many");
        EXPECT_EQ(list.rows().size(), before);
        EXPECT_EQ(read_value(st, program_key, "Number"), std::to_string(capture_limit - 1));
        EXPECT_FALSE(st.key_exists(item_key(capture_limit)));
        EXPECT_TRUE(plat2.messages.empty());

        // Items deleted: the list is reloaded with fewer rows.
        write_value(st, item_key(0), "Caption", "");
        write_value(st, item_key(1), "Caption", "");
        list.clear();
        check_settings(prog2, list);
        ASSERT_EQ(list.rows().size(), static_cast<std::size_t>(capture_limit - 2));
        plat2.clip().on_changed();
        t.set_enabled(false);
        t.set_enabled(true);
        t.tick();
        EXPECT_EQ(list.rows().size(), static_cast<std::size_t>(capture_limit - 2));
        plat2.set_clipboard("fits now");
        EXPECT_EQ(list.rows().back(), "fits now");
    }
}

// A copy that cannot become an item is passed over without reading its text, and stays
// passed over for as long as it is on the clipboard: the same content reported again,
// after the timer was off, or once the full list has room, is neither read nor captured.
// A new copy is read once and captured.
TEST_F(monitor_test, a_copy_that_cannot_become_an_item_is_never_read) {
    enum class copy_kind { other, secret, own, before_start };
    struct {
        const char* name;
        int rows;
        bool monitor;
        copy_kind kind;
    } cases[] = {
        {"the list full", capture_limit, true, copy_kind::other},
        {"Monitor off", 2, false, copy_kind::other},
        {"a secret", 2, true, copy_kind::secret},
        {"the program's own delivery", 2, true, copy_kind::own},
        {"there when monitoring started", 2, true, copy_kind::before_start},
    };
    const std::string big(1 << 20, 'm');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        store_backend& st = plat2.store();
        seed_list list;
        for (int i = 0; i < c.rows; ++i)
            list.emplace_back("item " + std::to_string(i), "text");
        seed_store(st, list, {{"mon", c.monitor ? "1" : "0"}});
        if (c.kind == copy_kind::before_start)
            plat2.set_clipboard(big);
        ASSERT_TRUE(frmmain_load(prog2));
        timer& t = prog2.frmmain.tim_clip;
        list_box& rows = prog2.frmmain.lst_items;
        t.tick();
        if (c.kind == copy_kind::own)
            ASSERT_TRUE(plat2.clip().set_text(big));
        else if (c.kind != copy_kind::before_start)
            plat2.set_clipboard(big, c.kind == copy_kind::secret);
        plat2.clip().on_changed();  // a repeated report
        t.set_enabled(false);
        t.set_enabled(true);
        t.tick();
        if (c.rows == capture_limit) {
            write_value(st, item_key(0), "Caption", "");
            rows.clear();
            check_settings(prog2, rows);
            ASSERT_EQ(rows.list_count(), capture_limit - 1);
            plat2.clip().on_changed();
            t.set_enabled(false);
            t.set_enabled(true);
        }
        EXPECT_EQ(plat2.clipboard_reads, 0);
        EXPECT_EQ(rows.list_count(), c.rows == capture_limit ? capture_limit - 1 : c.rows);

        if (!c.monitor)
            prog2.frmmain.chk_value.set_value(1);
        plat2.set_clipboard("a new copy");
        plat2.clip().on_changed();  // a repeated report
        EXPECT_EQ(plat2.clipboard_reads, 1);
        EXPECT_EQ(rows.rows().back(), "a new copy");
    }
}

// On X11 the text of another program's copy is read off the window's thread once the
// monitor asks for it, and its report comes when it has been read: the copy is captured
// then, once, and a newer copy made meanwhile takes the place of the older one.
TEST_F(monitor_test, a_text_read_later_is_captured_when_it_arrives) {
    load(true, false);
    plat->read_clipboard_later = true;
    copy("read later");
    EXPECT_EQ(plat->clipboard_reads, 0);
    EXPECT_EQ(rows().size(), 2u);
    plat->clip().on_changed();
    EXPECT_EQ(plat->run_posted(), 2);
    EXPECT_EQ(plat->clipboard_reads, 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta", "read later"}));
    plat->clip().on_changed();
    EXPECT_EQ(plat->clipboard_reads, 1);

    copy("older");
    copy("newer");
    plat->run_posted();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta", "read later", "newer"}));
    EXPECT_EQ(plat->clipboard_reads, 2);
}

TEST_F(monitor_test, secrets_and_the_programs_own_deliveries_are_not_captured) {
    load(true, false);
    copy("hunter2", true);
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(prog->state.last_clip.empty());  // not even read
    plat->clip().on_changed();
    EXPECT_EQ(rows().size(), 2u);

    plat->clip().set_text("a delivered snippet");
    plat->clip().on_changed();
    tim().set_enabled(false);
    tim().set_enabled(true);
    tim().tick();
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(modifies().empty());
    EXPECT_EQ(stored(program_key, "Number"), "1");

    // The same words copied unmarked by another program are new text.
    copy("hunter2");
    EXPECT_EQ(rows().back(), "hunter2");
}

TEST_F(monitor_test, a_capture_shows_the_alternate_picture_for_exactly_30_ticks) {
    load(true, false);
    ASSERT_TRUE(modifies().empty());
    copy("flash");
    ASSERT_EQ(modifies().size(), 1u);
    EXPECT_EQ(modifies()[0].picture, tray_picture::alternate);
    EXPECT_TRUE(tim().needs_ticks());
    int ticks = 0;
    while (modifies().size() == 1 && ticks < 100) {
        EXPECT_TRUE(tim().needs_ticks());
        tim().tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, flash_ticks);
    ASSERT_EQ(modifies().size(), 2u);
    EXPECT_EQ(modifies()[1].picture, tray_picture::normal);
    EXPECT_EQ(prog->state.icon_countdown, 0);
    EXPECT_FALSE(tim().needs_ticks());
    for (int i = 0; i < 10; ++i)
        tim().tick();
    EXPECT_EQ(modifies().size(), 2u);
}

// A backend's view of tim_clip: its native timer runs while the timer is enabled and needs
// ticks, as told through prop::enabled and prop::ticks.
class native_timer_view : public form_view {
  public:
    void changed(control& c, prop p) override {
        if (c.kind() != control_kind::timer || (p != prop::enabled && p != prop::ticks))
            return;
        auto& t = static_cast<timer&>(c);
        running = t.enabled() && t.needs_ticks();
    }
    bool running = false;
};

TEST_F(monitor_test, the_native_timer_runs_only_while_there_is_work) {
    native_timer_view view;
    f().set_view(&view);
    load(true, false);
    EXPECT_FALSE(view.running);
    copy("flash");
    EXPECT_TRUE(view.running);
    int ticks = 0;
    while (view.running && ticks < 100) {
        tim().tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, flash_ticks);
    // Switched off and on again (a popup): one tick to look, then quiet.
    tim().set_enabled(false);
    EXPECT_FALSE(view.running);
    tim().set_enabled(true);
    EXPECT_TRUE(view.running);
    tim().tick();
    EXPECT_FALSE(view.running);
    f().set_view(nullptr);
}

// Events that find nothing new do no work: no store read and no tick asked for.
TEST_F(monitor_test, events_that_change_nothing_cost_nothing) {
    load(true, true);
    copy("seen");
    for (int i = 0; i < flash_ticks + 1; ++i)
        tim().tick();
    ASSERT_FALSE(tim().needs_ticks());
    int reads = watched->reads;
    for (int i = 0; i < 50; ++i) {
        plat->clip().on_changed();
        plat->foreground = window_handle{100u + static_cast<unsigned>(i)};
        plat->desk().on_foreground_changed();
        tim().tick();
    }
    EXPECT_EQ(watched->reads, reads);
    EXPECT_FALSE(tim().needs_ticks());
    EXPECT_EQ(prog->state.last_window, window_handle{149});
}

TEST_F(monitor_test, type_it_alone_only_samples_the_window) {
    plat->foreground = window_handle{42};
    load(false, true);
    EXPECT_TRUE(tim().enabled());
    EXPECT_EQ(prog->state.last_window, window_handle{42});
    copy("not watched");
    tim().tick();
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(prog->state.last_clip.empty());
    plat->foreground = window_handle{43};
    plat->desk().on_foreground_changed();
    EXPECT_EQ(prog->state.last_window, window_handle{43});
}

// With both options on, the window is sampled on every change whatever the clipboard did.
TEST_F(monitor_test, only_windows_one_can_type_into_are_remembered) {
    plat->shell_windows = {7, 8};
    load(true, true);
    struct {
        std::uintptr_t front;
        std::uintptr_t remembered;
    } steps[] = {
        {42, 42},  // an editor
        {7, 42},   // the taskbar or tray
        {8, 42},   // the program's own window or popup
        {0, 42},   // nothing in front for a moment
        {43, 43},  // another editor
        {1, 1},    // the desktop: delivery says it cannot type there
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.front);
        plat->foreground = window_handle{s.front};
        plat->desk().on_foreground_changed();
        EXPECT_EQ(prog->state.last_window, window_handle{s.remembered});
    }
    // While the timer is off (the popup is open) nothing is sampled; the look after its
    // return takes the window then in front.
    tim().set_enabled(false);
    plat->foreground = window_handle{50};
    plat->desk().on_foreground_changed();
    EXPECT_EQ(prog->state.last_window, window_handle{1});
    tim().set_enabled(true);
    tim().tick();
    EXPECT_EQ(prog->state.last_window, window_handle{50});
}

TEST_F(monitor_test, monitor_off_or_the_timer_off_does_nothing) {
    for (bool timer_off : {false, true}) {
        SCOPED_TRACE(timer_off ? "timer disabled" : "Monitor and Type It unchecked");
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        store_backend& st = plat2.store();
        seed_store(st, {}, {{"mon", timer_off ? "1" : "0"}, {"chk_typeit", timer_off ? "1" : "0"}},
                   "0");
        ASSERT_TRUE(frmmain_load(prog2));
        timer& t = prog2.frmmain.tim_clip;
        if (timer_off)
            t.set_enabled(false);
        EXPECT_FALSE(t.enabled());
        std::size_t tray_calls = plat2.tray_calls.size();
        plat2.set_clipboard("new text");
        plat2.foreground = window_handle{42};
        plat2.clip().on_changed();
        plat2.desk().on_foreground_changed();
        t.tick();
        EXPECT_TRUE(prog2.frmmain.lst_items.rows().empty());
        EXPECT_EQ(read_value(st, program_key, "Number"), "0");
        EXPECT_TRUE(prog2.state.last_clip.empty());
        EXPECT_FALSE(prog2.state.last_window);
        EXPECT_EQ(plat2.tray_calls.size(), tray_calls);
    }
}

// The settings screen may be open while monitoring runs: captures only add their rows.
TEST_F(monitor_test, edits_on_the_settings_screen_survive_many_events) {
    load(true, true);
    f().set_visible(true);
    f().lst_items.set_list_index(1);
    f().txt_caption.set_text("an edit not saved");
    f().txt_text.set_text("a text not saved");
    f().opt_ldate(1).set_value(true);
    f().opt_sdate(4).set_value(true);
    f().chk_wav.set_value(1);
    f().txt_wavfile.set_text("/tmp/other.wav");
    for (int i = 0; i < 40; ++i) {
        if (i % 3 == 0)
            plat->set_clipboard(std::nullopt);
        else
            plat->set_clipboard("copy " + std::to_string(i / 2));
        plat->desk().on_foreground_changed();
        tim().tick();
    }
    EXPECT_EQ(f().lst_items.list_index(), 1);
    EXPECT_EQ(f().txt_caption.text(), "an edit not saved");
    EXPECT_EQ(f().txt_text.text(), "a text not saved");
    EXPECT_TRUE(f().opt_ldate(1).value());
    EXPECT_TRUE(f().opt_sdate(4).value());
    EXPECT_EQ(f().chk_wav.value(), 1);
    EXPECT_EQ(f().txt_wavfile.text(), "/tmp/other.wav");
    ASSERT_GT(rows().size(), 2u);
    EXPECT_EQ(rows()[0], "Alpha");
    EXPECT_EQ(rows()[1], "Beta");
    EXPECT_EQ(rows().size(), prog->state.row_index.size());
}

TEST_F(monitor_test, a_capture_the_store_refuses_leaves_no_half_item) {
    for (bool transactions : {true, false}) {
        for (const char* refused : {"Text", "Caption", "Number"}) {
            SCOPED_TRACE(std::string(refused) + (transactions ? "" : ", no transactions"));
            auto st = std::make_unique<watched_store>(make_test_store());
            watched_store& w = *st;
            headless_platform plat2(std::move(st));
            program prog2(plat2);
            seed_store(w, {{"Alpha", ""}}, {{"mon", "1"}});
            ASSERT_TRUE(frmmain_load(prog2));
            prog2.frmmain.tim_clip.tick();
            w.transactions = transactions;
            w.refused = refused;
            for (int i = 0; i < 3; ++i) {
                plat2.set_clipboard("refused " + std::to_string(i));
            }
            EXPECT_EQ(prog2.frmmain.lst_items.rows(), std::vector<std::string>{"Alpha"});
            EXPECT_EQ(read_value(w, program_key, "Number"), "0");
            EXPECT_TRUE(is_blank(read_text(w, item_key(1), "Caption")));
            EXPECT_TRUE(plat2.messages.empty());
            EXPECT_EQ(plat2.tray_calls.size(), 1u);

            // The refused copies were kept: once the store takes writes again they land
            // first, in the order they were made, each one whole.
            w.refused.clear();
            plat2.set_clipboard("accepted");
            std::vector<std::string> all{"Alpha", "refused 0", "refused 1", "refused 2",
                                         "accepted"};
            EXPECT_EQ(prog2.frmmain.lst_items.rows(), all);
            EXPECT_EQ(read_value(w, program_key, "Number"), "4");
            for (int i = 1; i <= 4; ++i) {
                EXPECT_EQ(read_text(w, item_key(i), "Caption"), all[static_cast<std::size_t>(i)]);
                EXPECT_EQ(read_text(w, item_key(i), "Text"), all[static_cast<std::size_t>(i)]);
            }
        }
    }
}

// What run_later was given so far, run once: a retry that posts itself again waits for
// the next round.
int run_posted_once(headless_platform& plat) {
    std::deque<std::function<void()>> due;
    due.swap(plat.posted);
    for (std::function<void()>& f : due)
        f();
    return static_cast<int>(due.size());
}

// A copy the store refused is stored later without another copy: by a retry from the event
// loop, while the timer's tick stops, by the next popup, as the settings window or the About
// box opens, or at the end of the run; what the end cannot store is said once. The copies
// kept count in the list's room of 30.
TEST_F(monitor_test, a_refused_copy_is_kept_and_stored_when_the_store_takes_it) {
    enum class later { retry, popup, settings, right_click, about, exit, never };
    for (later when : {later::retry, later::popup, later::settings, later::right_click,
                       later::about, later::exit, later::never}) {
        SCOPED_TRACE(static_cast<int>(when));
        auto st = std::make_unique<watched_store>(make_test_store());
        watched_store& w = *st;
        headless_platform plat2(std::move(st));
        program prog2(plat2);
        seed_list list;
        for (int i = 0; i < capture_limit - 2; ++i)
            list.emplace_back("item " + std::to_string(i), "text");
        seed_store(w, list, {{"mon", "1"}});
        ASSERT_TRUE(frmmain_load(prog2));
        timer& t = prog2.frmmain.tim_clip;
        t.tick();
        w.refused = "Caption";
        for (const char* text : {"first", "second", "no room"}) {
            plat2.set_clipboard(text);
        }
        EXPECT_EQ(prog2.frmmain.lst_items.list_count(), capture_limit - 2);
        // Nothing ticks while the store stays locked: one retry waits in the event loop.
        EXPECT_FALSE(t.needs_ticks());
        EXPECT_EQ(plat2.posted.size(), 1u);
        EXPECT_EQ(run_posted_once(plat2), 1);
        EXPECT_EQ(plat2.posted.size(), 1u);
        if (when != later::never)
            w.refused.clear();
        if (when == later::retry) {
            EXPECT_EQ(run_posted_once(plat2), 1);
            EXPECT_TRUE(plat2.posted.empty());
        } else if (when == later::never) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(run_posted_once(plat2), 1);
        } else if (when == later::popup) {
            tray_notify(prog2, tray_click::left_down);
        } else if (when == later::settings) {
            mnu_settings_click(prog2);
        } else if (when == later::right_click) {
            tray_notify(prog2, tray_click::right_down);
        } else if (when == later::about) {
            mnu_about_click(prog2);
        } else {
            mnu_exit_click(prog2);
        }
        std::string top = std::to_string(capture_limit - 1);
        if (when == later::never) {
            EXPECT_EQ(read_value(w, program_key, "Number"), std::to_string(capture_limit - 3));
            EXPECT_TRUE(plat2.messages.empty());
            mnu_exit_click(prog2);
            ASSERT_EQ(plat2.messages.size(), 1u);
            EXPECT_NE(plat2.messages[0].prompt.find("could not store 2 texts"), std::string::npos);
            continue;
        }
        EXPECT_TRUE(plat2.messages.empty());
        EXPECT_EQ(read_value(w, program_key, "Number"), top);
        EXPECT_EQ(read_text(w, item_key(capture_limit - 2), "Caption"), "first");
        EXPECT_EQ(read_text(w, item_key(capture_limit - 1), "Caption"), "second");
        EXPECT_FALSE(w.key_exists(item_key(capture_limit)));
        if (when == later::popup) {
            const std::vector<std::string>& shown = plat2.popups.back();
            EXPECT_EQ(shown.back(), "second");
        }
        if (when != later::exit) {
            EXPECT_EQ(prog2.frmmain.lst_items.rows().back(), "second");
        }
        // The icon flashes for the stored copies, and the ticks stop with the flash.
        if (when == later::retry) {
            EXPECT_TRUE(t.needs_ticks());
            for (int i = 0; i < flash_ticks + 2; ++i)
                t.tick();
            EXPECT_FALSE(t.needs_ticks());
        }
    }
}

// A Number damaged after loading, or one behind the stored items, never makes a capture
// write over an item.
TEST_F(monitor_test, a_damaged_number_never_costs_an_item) {
    for (const char* number : {"", "junk", "-7", "0", "99999999999"}) {
        SCOPED_TRACE(std::string("Number '") + number + "'");
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        store_backend& st = plat2.store();
        seed_store(st, {{"item 0", "text 0"}, {"item 1", "text 1"}, {"item 2", "text 2"}},
                   {{"mon", "1"}});
        ASSERT_TRUE(frmmain_load(prog2));
        prog2.frmmain.tim_clip.tick();
        write_value(st, program_key, "Number", number);
        plat2.set_clipboard("new");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(read_text(st, item_key(i), "Caption"), "item " + std::to_string(i));
        EXPECT_EQ(read_text(st, item_key(3), "Caption"), "new");
        EXPECT_EQ(read_value(st, program_key, "Number"), "3");
        EXPECT_EQ(prog2.state.row_index.back(), 3);
    }
}

TEST_F(monitor_test, with_whole_copies_kept_a_copy_keeps_its_text_up_to_a_megabyte) {
    std::string long_text(158, 'x');
    long_text += "\r\nend";
    std::string same_start = std::string(158, 'x') + " but another ending";
    load(true, false);
    f().chk_whole.set_value(1);
    copy(long_text);
    EXPECT_EQ(stored(item_key(2), "Text"), long_text);
    EXPECT_EQ(stored(item_key(2), "Caption"), std::string(100, 'x'));
    EXPECT_EQ(stored(item_key(2), "size"), std::to_string(long_text.size()));
    // Whole texts are compared: the same first 100 characters are no duplicate, the same
    // text again is.
    copy(same_start);
    EXPECT_EQ(stored(item_key(3), "Text"), same_start);
    copy("something else");
    copy(long_text);
    EXPECT_EQ(rows().size(), 5u);

    // A copy over the limit is kept as its first megabyte, never splitting a character.
    std::string huge(whole_copy_limit - 1, 'y');
    huge += "\xE2\x82\xAC and more";
    copy(huge);
    std::string kept = stored(item_key(5), "Text");
    EXPECT_EQ(kept.size(), whole_copy_limit - 1);
    EXPECT_EQ(kept, std::string(whole_copy_limit - 1, 'y'));

    // Switched off again, a copy keeps its first 100 characters as before.
    f().chk_whole.set_value(0);
    copy(std::string(150, 'z'));
    EXPECT_EQ(stored(item_key(6), "Text"), std::string(100, 'z'));
    EXPECT_TRUE(f().cmd_apply.enabled());
    f().cmd_apply.click();
    EXPECT_EQ(stored(program_key, "chk_whole"), "0");
}

}  // namespace

}  // namespace pastrel
