#include <gtest/gtest.h>

#include <functional>

#include "app/startup.h"
#include "fixture.h"
#include "forms/msgbox.h"
#include "forms/view_rules.h"
#include "settings/settings.h"

namespace pastrel {

namespace {

// A loaded program with three items and its settings window shown.
class settings_test : public program_test {
  protected:
    // The seed comes first because the load fills the list and controls from the store. A failed
    // ASSERT here makes googletest skip the test body.
    void SetUp() override {
        seed({{"A", "a"}, {"B", "b"}, {"C", "c"}});
        ASSERT_TRUE(frmmain_load(*prog));
        f().set_visible(true);
    }
    frmmain_form& f() { return prog->frmmain; }
};

TEST_F(settings_test, each_change_marks_apply_or_the_save_buttons_as_the_screen_tracks_it) {
    struct {
        const char* name;
        std::function<void(frmmain_form&)> act;
        bool apply;
        bool save;
    } cases[] = {
        {"check Type It", [](frmmain_form& f) { f.chk_typeit.set_value(1); }, true, false},
        {"check Monitor", [](frmmain_form& f) { f.chk_value.set_value(1); }, true, false},
        {"long date 1", [](frmmain_form& f) { f.opt_ldate(1).set_value(true); }, true, false},
        {"short date 3", [](frmmain_form& f) { f.opt_sdate(3).set_value(true); }, true, false},
        // Add selects its new row, which can be saved at once.
        {"Add", [](frmmain_form& f) { f.cmd_add.click(); }, true, true},
        {"type a caption", [](frmmain_form& f) { f.txt_caption.set_text("x"); }, false, true},
        {"type a text", [](frmmain_form& f) { f.txt_text.set_text("y"); }, false, true},
        {"type a sound path", [](frmmain_form& f) { f.txt_wavfile.set_text("/a.wav"); }, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        ASSERT_TRUE(frmmain_load(prog2));
        frmmain_form& g = prog2.frmmain;
        // The first showing: nothing selected, nothing to save, nothing unsaved.
        ASSERT_EQ(g.lst_items.list_index(), -1);
        ASSERT_FALSE(g.Frame1.visible());
        ASSERT_FALSE(g.cmd_delete.enabled());
        ASSERT_FALSE(g.cmd_apply.enabled());
        ASSERT_FALSE(g.cmd_save.enabled());
        ASSERT_FALSE(g.cmd_txt.enabled());
        c.act(g);
        EXPECT_EQ(g.cmd_apply.enabled(), c.apply);
        EXPECT_EQ(g.cmd_save.enabled(), c.save);
        EXPECT_EQ(g.cmd_txt.enabled(), c.save);
    }
}

TEST_F(settings_test, a_date_option_takes_effect_at_once_and_apply_stores_it) {
    f().opt_sdate(3).set_value(true);
    f().opt_ldate(1).set_value(true);
    // The state keeps the index of the chosen option button as text, so opt_sdate(3) gives "3".
    EXPECT_EQ(prog->state.sdate, "3");
    EXPECT_EQ(prog->state.ldate, "1");
    // The running state already says "3" here. Only the click on Apply below brings the store
    // level with it.
    EXPECT_EQ(stored(program_key, "sdate"), "0");
    f().cmd_apply.click();
    EXPECT_EQ(stored(program_key, "sdate"), "3");
    EXPECT_EQ(stored(program_key, "ldate"), "1");
    EXPECT_FALSE(f().cmd_apply.enabled());
}

TEST_F(settings_test, apply_writes_every_option_and_ends_clean_after_its_reload) {
    // This makes 14 + 150 + 9 = 173 characters, more than the 100 that write_value keeps, so a
    // path cut on its way to the store would fail the comparison below.
    std::string long_path = "/home/someone/" + std::string(150, 's') + "/ding.wav";
    f().chk_wav.set_value(1);
    f().txt_wavfile.set_text(long_path);
    f().chk_value.set_value(1);
    f().chk_typeit.set_value(1);
    f().opt_ldate(1).set_value(true);
    f().opt_sdate(5).set_value(true);
    f().cmd_apply.click();
    // Number is the highest item index and not a count: the items A, B and C have the indices 0 to
    // 2, hence "2".
    const std::pair<const char*, std::string> expected[] = {
        {"chk_wav", "1"}, {"wavfile", long_path}, {"mon", "1"},    {"ldate", "1"},
        {"sdate", "5"},   {"chk_typeit", "1"},    {"Number", "2"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(stored(program_key, name), value) << name;
    EXPECT_FALSE(f().cmd_apply.enabled());
    EXPECT_TRUE(plat->messages.empty());

    // The next start shows the same settings.
    program prog2(*plat);
    // prog2 shares nothing with prog but the platform and its store, so what it shows must have
    // come from stored values.
    ASSERT_TRUE(frmmain_load(prog2));
    EXPECT_EQ(prog2.frmmain.txt_wavfile.text(), long_path);
    EXPECT_TRUE(prog2.frmmain.chk_typeit.checked());
    EXPECT_TRUE(prog2.frmmain.opt_sdate(5).value());
}

// An empty answer list leaves the choice to the box's default button, which must act like No. The
// window hides after each of the answers; only Yes writes.
TEST_F(settings_test, ok_with_unsaved_changes_asks_and_follows_the_answer) {
    struct {
        const char* name;
        std::vector<int> answers;  // empty: the box's default button
        bool written;
    } cases[] = {
        {"Yes", {answer_yes}, true},
        {"No", {answer_no}, false},
        {"Enter", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        ASSERT_TRUE(frmmain_load(prog2));
        frmmain_form& g = prog2.frmmain;
        g.set_visible(true);
        g.chk_typeit.set_value(1);
        plat2.message_answers.assign(c.answers.begin(), c.answers.end());
        g.cmd_ok.click();

        ASSERT_EQ(plat2.messages.size(), 1u);
        EXPECT_EQ(plat2.messages[0].prompt, "You have unsaved changes do you wish to save");
        EXPECT_EQ(plat2.messages[0].buttons, 276);
        EXPECT_EQ(plat2.messages[0].title, "Varnock Pastrel");
        EXPECT_FALSE(g.visible());
        EXPECT_EQ(plat2.store().read(program_key, "chk_typeit").value_or("<missing>"),
                  c.written ? "1" : "<missing>");
        // Apply stays lit exactly when nothing was written. That is how the program still knows
        // about the change when OK is clicked again.
        EXPECT_EQ(g.cmd_apply.enabled(), !c.written);
        // Type It is in force either way, and the question comes back until it is saved.
        EXPECT_TRUE(g.chk_typeit.checked());
        g.set_visible(true);
        // After Yes nothing is pending and the count stays at 1. After No or Enter the second
        // click asks again and makes it 2.
        g.cmd_ok.click();
        EXPECT_EQ(plat2.messages.size(), c.written ? 1u : 2u);
    }
}

// An edited item text does not count as an unsaved change for OK, since typing lights the save
// buttons and not Apply. The window closes without a question and item 1 keeps its stored "b".
TEST_F(settings_test, ok_without_changes_hides_without_asking_and_stores_no_edit) {
    f().lst_items.set_list_index(1);
    f().txt_text.set_text("edited but never saved");
    f().cmd_ok.click();
    EXPECT_TRUE(plat->messages.empty());
    EXPECT_FALSE(f().visible());
    EXPECT_EQ(stored(item_key(1), "Text"), "b");
}

// Cancel differs from OK in that it never asks here, although two options have changed. It only
// hides the window: the edits stay in the controls and stay out of the store.
TEST_F(settings_test, cancel_writes_nothing_and_undoes_nothing) {
    f().chk_typeit.set_value(1);
    f().opt_sdate(2).set_value(true);
    f().cmd_cancel.click();
    EXPECT_FALSE(f().visible());
    EXPECT_TRUE(plat->messages.empty());
    EXPECT_EQ(stored(program_key, "chk_typeit"), "0");
    EXPECT_EQ(stored(program_key, "sdate"), "0");
    // The next showing still has the change, marked as unsaved.
    f().set_visible(true);
    EXPECT_TRUE(f().chk_typeit.checked());
    EXPECT_TRUE(f().opt_sdate(2).value());
    EXPECT_TRUE(f().cmd_apply.enabled());
}

// The box takes effect at once, both ways, while the window is shown: with the timer off
// (the window opened from the menu) and with it running for Type It (a right click). What
// the clipboard holds when the box is checked is not taken; the next copy is.
TEST_F(settings_test, monitor_stops_and_starts_at_once_with_its_box) {
    for (int typeit : {0, 1}) {
        SCOPED_TRACE(typeit ? "timer running for Type It" : "timer off");
        headless_platform plat2(make_test_store());
        seed_store(plat2.store(), {{"A", "a"}}, {{"chk_typeit", std::to_string(typeit)}});
        program prog2(plat2);
        ASSERT_TRUE(frmmain_load(prog2));
        frmmain_form& g = prog2.frmmain;
        g.set_visible(true);
        g.tim_clip.set_enabled(typeit == 1);
        auto copy = [&](const char* text) {
            plat2.set_clipboard(text);
        };
        copy("T0");
        g.chk_value.set_value(1);
        EXPECT_TRUE(g.tim_clip.enabled());
        copy("T1");
        g.chk_value.set_value(0);
        EXPECT_EQ(g.tim_clip.enabled(), false);
        copy("T2");
        g.chk_value.set_value(1);
        EXPECT_TRUE(g.tim_clip.enabled());
        copy("T3");
        EXPECT_EQ(g.lst_items.rows(), (std::vector<std::string>{"A", "T1", "T3"}));
        EXPECT_TRUE(g.visible());
    }
}

// The timer runs after closing if either box is checked, and the button used to close makes no
// difference.
TEST_F(settings_test, closing_the_window_brings_the_timer_back_only_for_monitor_or_type_it) {
    struct {
        const char* name;
        int mon;
        int typeit;
        bool by_ok;
        bool timer;
    } cases[] = {
        {"OK, nothing checked", 0, 0, true, false}, {"Cancel, nothing checked", 0, 0, false, false},
        {"OK, Monitor", 1, 0, true, true},          {"Cancel, Monitor", 1, 0, false, true},
        {"OK, Type It", 0, 1, true, true},          {"Cancel, Type It", 0, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless_platform plat2(make_test_store());
        program prog2(plat2);
        ASSERT_TRUE(frmmain_load(prog2));
        frmmain_form& g = prog2.frmmain;
        g.set_visible(true);
        g.chk_value.set_value(c.mon);
        g.chk_typeit.set_value(c.typeit);
        // Switched off by hand, so that a running timer at the end can only come from closing the
        // window.
        g.tim_clip.set_enabled(false);
        // Answers the question that OK asks about unsaved changes. Cancel does not ask, so its
        // rows have no use for it.
        plat2.message_answers = {answer_no};
        (c.by_ok ? g.cmd_ok : g.cmd_cancel).click();
        EXPECT_FALSE(g.visible());
        EXPECT_EQ(g.tim_clip.enabled(), c.timer);
    }
}

// This save goes straight to the selected item and needs no Apply. Row 2 is item 2 here because
// the seeded indices have no holes, and the captions in the list must not change.
TEST_F(settings_test, the_text_tab_save_button_saves_the_selected_item) {
    f().lst_items.set_list_index(2);
    f().txt_text.set_text("new text for C");
    f().cmd_txt.click();
    EXPECT_EQ(stored(item_key(2), "Text"), "new text for C");
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(f().cmd_apply.enabled());
}

// Each tab is walked as it reads: top to bottom, and left to right along a line.
TEST_F(settings_test, the_tab_key_walks_the_keyboard_tab_as_it_reads) {
    const std::vector<std::string> expected = {
        "chk_hotkey",  "txt_hotkey", "chk_expand",    "opt_trigger(0)", "opt_trigger(1)",
        "txt_exclude", "chk_paste",  "txt_paste_min", "chk_whole",      "cmd_export",
        "cmd_import",  "txt_team",   "cmd_team",
    };
    std::vector<std::string> walked;
    for (const control* c : tab_order(f())) {
        if (c->tab_page() == 4)
            walked.push_back(c->full_name());
    }
    EXPECT_EQ(walked, expected);
}

}  // namespace

}  // namespace pastrel
