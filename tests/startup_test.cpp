/*
 * Runs the program's start against a headless platform and checks what it leaves in the store, the
 * main form's controls, the tray and the message list. Tests either use the fixture's own platform
 * and program or build a fresh pair, so that one table row cannot affect the next. The usual order
 * is to prepare the store, call frmmain_load, then inspect. Messages of the start are queued
 * during the load and appear only when run_posted plays the part of the event loop. The later
 * tests cover a second instance, the ways to exit, and a store that refuses writes.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "command/local_command.h"
#include "fixture.h"
#include "forms/text.h"
#include "picker/hotkey.h"
#include "tray/menu.h"
#include "tray/tray.h"

namespace pastrel {

namespace {

// Adds a shortcut that runs the start on the fixture's own program. Tests that need a special
// store, or one start per table row, build their own platform and program and call frmmain_load
// directly.
class startup_test : public program_test {
  protected:
    bool load() { return frmmain_load(*prog); }
};

// The store has not been seeded here, so everything found in it afterwards was written by the
// start itself.
TEST_F(startup_test, first_run_writes_the_defaults_and_shows_an_empty_list) {
    ASSERT_TRUE(load());
    EXPECT_TRUE(store().key_exists(parent_key));
    EXPECT_TRUE(store().key_exists(program_key));
    // The complete set of values a first start writes, six in all. The limit on write attempts
    // further down is based on this number.
    const std::pair<const char*, const char*> defaults[] = {
        {"Number", "0"}, {"chk_wav", "0"}, {"wavfile", "c:\\windows\\ding.wav"},
        {"mon", "0"},    {"ldate", "0"},   {"sdate", "0"}};
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(stored(program_key, name), value) << name;
    // This option gets no default in the store. Its absence counts as off, which the unchecked box
    // below confirms.
    EXPECT_EQ(stored(program_key, "chk_typeit"), "<missing>");

    frmmain_form& f = prog->frmmain;
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(f.opt_ldate(0).value());
    EXPECT_TRUE(f.opt_sdate(0).value());
    EXPECT_FALSE(f.chk_typeit.checked());
    EXPECT_FALSE(f.tim_clip.enabled());
    EXPECT_FALSE(f.cmd_apply.enabled());
    EXPECT_FALSE(f.visible());
    EXPECT_TRUE(visible_menu_items().empty());
    // One call, and it adds the icon: the start must not add it twice or update it right away.
    ASSERT_EQ(plat->tray_calls.size(), 1u);
    EXPECT_EQ(plat->tray_calls[0].op, tray_op::add);
    EXPECT_TRUE(plat->messages.empty());
}

TEST_F(startup_test, holes_in_the_item_indices_get_no_row_and_no_entry) {
    // The third entry has an empty caption and stands for a hole at index 2, with real items after
    // it.
    seed({{"A", "a"}, {"B", "b"}, {"", ""}, {"D", "d"}, {"E", "e"}});
    ASSERT_TRUE(load());
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "D", "E"}));
    // Rows and item indices part ways at the hole: row 2 shows "D", which is item 3. Code that
    // goes from a selected row to an item has to use this table and not the row number.
    EXPECT_EQ(prog->state.row_index, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(visible_menu_items(), (std::vector<std::string>{"A", "B", "D", "E"}));
    fill_menu(*prog);
    EXPECT_EQ(visible_menu_items(), (std::vector<std::string>{"A", "B", "D", "E"}));
    // The item keeps its stored index in the table, so "D" is found at 3 and not at its row, 2.
    EXPECT_EQ(prog->state.item_table[3].text, "d");
}

// A damaged option is rewritten alone; the items stay where they are.
TEST_F(startup_test, a_damaged_value_is_rewritten_alone_and_hides_no_item) {
    // Each row damages one value in one way: out of range, not a number, empty, negative or far
    // too large. The repaired column is what the store must hold after the start.
    struct {
        const char* name;
        const char* damaged;
        const char* repaired;
    } cases[] = {
        {"ldate", "7", "0"},
        {"sdate", "x", "0"},
        {"mon", "abc", "0"},
        {"chk_wav", "", "0"},
        {"chk_typeit", "?", "0"},
        {"Number", "", "3"},  // recovered from the highest stored caption
        {"Number", "junk", "3"},
        {"Number", "-5", "3"},
        {"Number", "2000000000", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = '" + c.damaged + "'");
        // Each case gets its own store, because the start repairs it and would hand a mended store
        // to the next case.
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        store_backend& st = plat2.store();
        seed_store(st,
                   {{"item 0", "text 0"},
                    {"item 1", "text 1"},
                    {"item 2", "text 2"},
                    {"item 3", "text 3"}},
                   {{"wavfile", "/tmp/x.wav"}});
        // Written after the seeding so that it replaces the good value.
        write_value(st, program_key, c.name, c.damaged);

        ASSERT_TRUE(frmmain_load(prog2));
        EXPECT_EQ(st.read(program_key, c.name).value_or("<missing>"), c.repaired);
        // Checked for every row: where another option was damaged, Number must be untouched, and
        // where Number itself was damaged it must be found again. With items 0 to 3 both come to
        // 3, so it is the highest index and not the count of 4.
        EXPECT_EQ(st.read(program_key, "Number").value_or(""), "3");
        EXPECT_EQ(st.read(program_key, "wavfile").value_or(""), "/tmp/x.wav");
        // A wrong Number must not cut the list short or stretch it: Number = '' still gives four
        // rows, and so does 2000000000.
        EXPECT_EQ(prog2.frmmain.lst_items.list_count(), 4);
        EXPECT_EQ(prog2.frmmain.txt_wavfile.text(), "/tmp/x.wav");
        EXPECT_TRUE(plat2.messages.empty());
    }
}

TEST_F(startup_test, options_load_into_the_controls_and_decide_the_timer) {
    // The timer serves two options and runs if at least one of them is on; it stays off only when
    // both are off or missing.
    struct {
        const char* mon;
        const char* typeit;  // nullptr: no value stored
        bool timer;
    } cases[] = {
        {"0", nullptr, false}, {"1", "0", true},  {"0", "1", true},
        {"1", "1", true},      {"0", "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mon ") + c.mon + " typeit " + (c.typeit ? c.typeit : "none"));
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        store_backend& st = plat2.store();
        make_key(st, program_key);
        // Values other than the defaults, so that a control left at its initial state cannot pass
        // for a loaded one.
        for (const auto& [name, value] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Number", "0"},
                                                                        {"chk_wav", "1"},
                                                                        {"wavfile", "a.wav"},
                                                                        {"ldate", "1"},
                                                                        {"sdate", "4"}})
            write_value(st, program_key, name, value);
        write_value(st, program_key, "mon", c.mon);
        // Skipped for the null row, which leaves the value truly missing instead of empty; an
        // empty value would count as damaged and be rewritten.
        if (c.typeit)
            write_value(st, program_key, "chk_typeit", c.typeit);

        ASSERT_TRUE(frmmain_load(prog2));
        frmmain_form& f = prog2.frmmain;
        EXPECT_EQ(f.tim_clip.enabled(), c.timer);
        // Turns the stored digit into the number the control holds: '1' - '0' is 1.
        EXPECT_EQ(f.chk_value.value(), c.mon[0] - '0');
        EXPECT_EQ(f.chk_typeit.value(), c.typeit ? c.typeit[0] - '0' : 0);
        EXPECT_TRUE(f.chk_wav.checked());
        EXPECT_TRUE(f.opt_ldate(1).value());
        EXPECT_TRUE(f.opt_sdate(4).value());
        EXPECT_EQ(prog2.state.sdate, "4");
        // Filling the controls from the store is not a change by the user, so Apply has to stay
        // disabled.
        EXPECT_FALSE(f.cmd_apply.enabled());
        // Only what was missing or damaged is written: chk_typeit stays missing.
        EXPECT_EQ(st.read(program_key, "chk_typeit").has_value(), c.typeit != nullptr);
    }
}

TEST_F(startup_test, a_second_start_ends_before_touching_the_store_or_the_tray) {
    // Must be set before the load, since the check for another instance comes ahead of everything
    // else the start does.
    plat->other_instance_running = true;
    EXPECT_FALSE(load());
    EXPECT_TRUE(plat->single_instance_checked);
    // The first instance owns the store and the icon. The missing parent key shows that the second
    // one did not even write defaults.
    EXPECT_FALSE(store().key_exists(parent_key));
    EXPECT_TRUE(plat->tray_calls.empty());
    EXPECT_TRUE(plat->attached.empty());
}

// The Exit entry, the main form's unload and a request of the system (an uninstaller closing
// the program's window) all end the program the same way.
TEST_F(startup_test, every_exit_removes_the_icon_stops_the_timer_and_ends) {
    enum class way { exit_entry, unload, system_request };
    for (way how : {way::exit_entry, way::unload, way::system_request}) {
        // A new platform for each way out, as quitting leaves its marks on the platform and would
        // make the next round pass by itself.
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        ASSERT_TRUE(frmmain_load(prog2));
        // The default options leave the timer off. It is turned on by hand so that finding it off
        // later proves that the exit stopped it.
        prog2.frmmain.tim_clip.set_enabled(true);
        if (how == way::exit_entry) {
            prog2.frmmain.mnu_exit.click();
        } else if (how == way::unload) {
            prog2.frmmain.on_unload();
        } else {
            // Stops the test if no handler is set; calling an empty one on the next line would
            // throw.
            ASSERT_TRUE(plat2.sys().on_exit_requested);
            plat2.sys().on_exit_requested();
        }
        EXPECT_TRUE(plat2.quit_called);
        EXPECT_FALSE(prog2.frmmain.tim_clip.enabled());
        // Exactly two calls, the add from the start and one remove. A third would mean that the
        // exit path ran its cleanup twice.
        ASSERT_EQ(plat2.tray_calls.size(), 2u);
        EXPECT_EQ(plat2.tray_calls.back().op, tray_op::remove);
    }
}

// A store that keeps nothing: every write is refused, though it does not say it is read only.
class refusing_store : public forwarding_store {
  public:
    // The inner store does the refusing; this class only counts the attempts and hides that the
    // store is read only.
    refusing_store() : forwarding_store(make_empty_store()) {}
    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        ++writes;
        return inner_->write(path, name, value);
    }
    // With this answer the program cannot learn of the trouble by asking; it has to notice that
    // its writes fail.
    bool read_only() const override { return false; }
    int writes = 0;
};

TEST_F(startup_test, a_store_that_cannot_be_written_runs_on_defaults_and_says_so_once) {
    auto st = std::make_unique<refusing_store>();
    // Taken before the pointer is moved into the platform. The move hands over ownership but
    // leaves the object where it is, so the reference stays good as long as plat2 lives.
    refusing_store& raw = *st;
    headless_platform plat2(std::move(st));
    program prog2(plat2);
    ASSERT_TRUE(frmmain_load(prog2));
    // Six defaults with two tries each allow 12 writes. The limit catches a start that keeps
    // retrying against a store that will never accept.
    EXPECT_LE(raw.writes, 2 * 6);  // each default is tried twice at most
    // Told once the event loop runs, with the icon in the tray: a box shown while the tray
    // host docks the icon leaves it blank.
    EXPECT_TRUE(plat2.messages.empty());
    EXPECT_EQ(plat2.run_posted(), 1);
    ASSERT_EQ(plat2.messages.size(), 1u);
    EXPECT_NE(plat2.messages[0].prompt.find("cannot save"), std::string::npos);
    ASSERT_FALSE(plat2.tray_calls.empty());
    EXPECT_EQ(plat2.tray_calls[0].op, tray_op::add);
    // The message records how many tray calls came before it; at least one means the icon was
    // added first.
    EXPECT_GE(plat2.messages[0].tray_calls_before, 1u);
    EXPECT_TRUE(prog2.frmmain.opt_ldate(0).value());
    EXPECT_EQ(prog2.frmmain.txt_wavfile.text(), "c:\\windows\\ding.wav");
    // Loading again does not repeat the message.
    prog2.frmmain.lst_items.clear();
    // Uses the same program and platform again, with the store still refusing, so a second message
    // would have every reason to appear.
    check_settings(prog2, prog2.frmmain.lst_items);
    EXPECT_EQ(plat2.messages.size(), 1u);
}

// With the hotkey held elsewhere too, both messages wait for the event loop and come one
// after the other, the store's first, from one timer.
TEST_F(startup_test, the_messages_of_the_start_wait_for_the_event_loop_and_come_in_turn) {
    auto st = std::make_unique<refusing_store>();
    headless_platform plat2(std::move(st));
    // Marks the default hotkey as taken before the start tries to register it, which makes the
    // second message due.
    plat2.taken_hotkeys.push_back(*parse_hotkey(default_hotkey));
    program prog2(plat2);
    ASSERT_TRUE(frmmain_load(prog2));
    EXPECT_TRUE(plat2.messages.empty());
    // One posted call delivers both messages; with one call for each, their order would depend on
    // the event loop.
    EXPECT_EQ(plat2.run_posted(), 1);
    ASSERT_EQ(plat2.messages.size(), 2u);
    EXPECT_NE(plat2.messages[0].prompt.find("cannot save"), std::string::npos);
    EXPECT_NE(plat2.messages[1].prompt.find("Ctrl+Shift+Insert"), std::string::npos);
    // Nothing is left in the queue, so the messages do not come back on a later turn of the loop.
    EXPECT_EQ(plat2.run_posted(), 0);
    EXPECT_EQ(plat2.messages.size(), 2u);
}

}  // namespace

}  // namespace pastrel
