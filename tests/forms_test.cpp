/*
 * Checks how controls react when code sets their values, how a form closes, and the helpers that
 * turn codes, filter texts, menu entries and pointer positions into what a platform shows. The
 * control tests create controls in a form, attach handlers, change values and compare what ran.
 * The helper tests mostly run tables of inputs and expected results through one function, while
 * message_box_test sends boxes through a platform that records them.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "forms/control.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/view_rules.h"

namespace pastrel {

namespace {

// Records every property change, as a backend's view would see it.
struct recording_view : form_view {
    // One entry for each call to changed, in the order of the calls.
    std::vector<std::string> seen;
    void changed(control& c, prop p) override {
        seen.push_back(c.full_name() + ":" + std::to_string(static_cast<int>(p)));
    }
};

// Setting a value that is already there is not a change. The check box is set to 1, 1 and 0, which
// makes two clicks; the text is set to "a" twice, which makes one change; selecting row 1 twice
// makes one click, and adding rows makes none.
TEST(forms_test, setting_a_value_in_code_runs_the_handler_once_per_change) {
    form f("test");
    auto& chk = f.create<check_box>("chk");
    auto& txt = f.create<text_box>("txt");
    auto& lst = f.create<list_box>("lst");
    int clicks = 0, changes = 0, rows = 0;
    chk.on_click = [&] { ++clicks; };
    txt.on_change = [&] { ++changes; };
    lst.on_click = [&] { ++rows; };

    chk.set_value(1);
    chk.set_value(1);
    chk.set_value(0);
    txt.set_text("a");
    txt.set_text("a");
    lst.add_item("one");
    lst.add_item("two");
    lst.set_list_index(1);
    lst.set_list_index(1);
    lst.clear();

    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(rows, 1);  // clear drops the selection without a click
    EXPECT_EQ(lst.list_index(), -1);
}

TEST(forms_test, an_option_turned_on_turns_off_its_group_only) {
    form f("test");
    auto& frame_a = f.create<frame>("a");
    auto& frame_b = f.create<frame>("b");
    option_button* a[2];
    for (int i = 0; i < 2; ++i) {
        // The form creates the options and hands out references, so the array holds just their
        // addresses.
        a[i] = &f.create<option_button>("opt_a", i);
        a[i]->place(&frame_a, -1, -1);
    }
    auto& b0 = f.create<option_button>("opt_b", 0);
    b0.place(&frame_b, -1, -1);
    std::vector<int> clicked;
    a[0]->on_click = [&] { clicked.push_back(0); };
    a[1]->on_click = [&] { clicked.push_back(1); };

    // b0 is turned on first, so that both later changes in the other frame get the chance to turn
    // it off by mistake.
    b0.set_value(true);
    a[0]->set_value(true);
    a[1]->set_value(true);
    EXPECT_FALSE(a[0]->value());
    EXPECT_TRUE(a[1]->value());
    EXPECT_TRUE(b0.value());
    // Turning a[1] on also turns a[0] off, yet 0 is in the list just once: an option that is
    // turned off by its group runs no click handler.
    EXPECT_EQ(clicked, (std::vector<int>{0, 1}));
}

TEST(forms_test, a_missing_array_element_raises_340) {
    form f("test");
    control_array<menu_entry> items;
    // The array is given a pointer to a control made by the form, under the index it is later
    // asked for.
    items.add(0, &f.create<menu_entry>("mnu_items", 0));
    EXPECT_NO_THROW(items(0));
    try {
        items(3);
        // Reached only when the call above did not throw, so a silent return counts as a failure.
        FAIL() << "no error";
    } catch (const run_error& e) {
        EXPECT_EQ(e.number(), 340);
    }
}

TEST(forms_test, the_view_hears_every_change_and_the_text_box_keeps_its_limit) {
    form f("test");
    recording_view view;
    f.set_view(&view);
    auto& txt = f.create<text_box>("txt");
    // The limit has to be set before the text, since the test expects set_text to do the cutting.
    txt.max_length = 3;
    txt.set_text("abcdef");
    txt.set_enabled(false);
    EXPECT_EQ(txt.text(), "abc");
    // One entry for the text, although it was cut to three characters, and one for the enabled
    // state. Creating the control and setting max_length, a plain field, add none.
    EXPECT_EQ(view.seen.size(), 2u);
}

class message_box_test : public program_test {};

TEST_F(message_box_test, a_box_without_title_shows_the_application_title) {
    EXPECT_EQ(msg_box(plat->ui(), "hello", mb_information), answer_ok);
    // The second button is the default, and the expected answer is that button, no, rather than
    // yes.
    EXPECT_EQ(msg_box(plat->ui(), "sure?", mb_yes_no + mb_critical + mb_default_second, "T"),
              answer_no);
    // An assertion, because the checks below index into the messages.
    ASSERT_EQ(plat->messages.size(), 2u);
    EXPECT_EQ(plat->messages[0].title, "Varnock Pastrel 2.0");
    EXPECT_EQ(plat->messages[1].title, "T");
}

}  // namespace

}  // namespace pastrel

namespace pastrel {

namespace {

// Runs all four combinations. A refusal keeps the form visible and skips on_unload. Without a
// refusal, on_unload runs once if it is set and the form stays visible, since this handler does
// not hide it; with no handler the form is hidden.
TEST(forms_close_test, a_close_by_the_user_asks_the_form_then_unloads_or_hides) {
    for (bool refuse : {true, false}) {
        for (bool has_unload : {true, false}) {
            form f("test");
            f.set_visible(true);
            int unloads = 0;
            f.on_query_unload = [&](bool& cancel, int mode) {
                EXPECT_EQ(mode, form::unload_by_user);
                // The handler answers through the reference: true stops the close.
                cancel = refuse;
            };
            if (has_unload)
                f.on_unload = [&] { ++unloads; };
            f.close_by_user();
            EXPECT_EQ(unloads, !refuse && has_unload ? 1 : 0);
            EXPECT_EQ(f.visible(), refuse || has_unload);
        }
    }
}

// The button codes reach the platform decoded, and the number of each answer comes back.
TEST(message_box_codes, decode_into_buttons_icon_and_default) {
    struct row {
        int code;
        box_buttons buttons;
        box_icon icon;
        // Counted from 0, so mb_default_second gives 1 and 3 + 32 + 512 gives 2.
        int default_button;
    };
    // A code is a sum of independent parts for buttons, icon and default, so each part must be
    // read without disturbing the others. A number that matches no known set of buttons, such as
    // 7, falls back to a single OK button.
    const row rows[] = {
        {mb_ok, box_buttons::ok, box_icon::none, 0},
        {mb_critical, box_buttons::ok, box_icon::critical, 0},
        {mb_yes_no + mb_critical, box_buttons::yes_no, box_icon::critical, 0},
        {mb_yes_no + mb_critical + mb_default_second, box_buttons::yes_no, box_icon::critical, 1},
        {mb_information, box_buttons::ok, box_icon::information, 0},
        {3 + 32 + 512, box_buttons::yes_no_cancel, box_icon::question, 2},
        {2 + 48, box_buttons::abort_retry_ignore, box_icon::warning, 0},
        // A second default on a box with one button is its only button.
        {mb_ok + mb_default_second, box_buttons::ok, box_icon::none, 0},
        {7, box_buttons::ok, box_icon::none, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        box_request box = decode_box("p", r.code, "");
        EXPECT_EQ(box.buttons, r.buttons);
        EXPECT_EQ(box.icon, r.icon);
        EXPECT_EQ(box.default_button, r.default_button);
        EXPECT_EQ(box.title, application_title);
    }
    // box_code is the way back, and must rebuild the same number from the decoded parts.
    EXPECT_EQ(box_code(decode_box("p", 276, "T")), 276);
    EXPECT_EQ(decode_box("p", 0, "T").title, "T");
    // Each answer number from 1 to 7 must survive the way to box_answer and back, so no two of
    // them may share an answer.
    for (int code = 1; code <= 7; ++code)
        EXPECT_EQ(answer_code(answer_of(code)), code);
    EXPECT_EQ(answer_code(box_answer::yes), answer_yes);
    EXPECT_EQ(answer_code(box_answer::no), answer_no);
    // The order matters: with yes at 0 and no at 1, a default_button of 1 means no.
    EXPECT_EQ(box_answers(box_buttons::yes_no),
              (std::vector<box_answer>{box_answer::yes, box_answer::no}));
}

TEST(file_filter_text, splits_into_descriptions_and_patterns) {
    struct row {
        const char* text;
        std::vector<file_filter> filters;
    };
    // The pieces between the bars are taken in pairs, a description and then its patterns, with
    // semicolons between patterns. Spaces around a bar are dropped, as the first row shows.
    const row rows[] = {
        {"Wav Files (*.wav) | *.wav", {{"Wav Files (*.wav)", {"*.wav"}}}},
        {"Sounds|*.wav;*.mid|All|*.*", {{"Sounds", {"*.wav", "*.mid"}}, {"All", {"*.*"}}}},
        // A description without patterns is left out; no text is no list.
        {"Text (*.txt)|*.txt|Odd", {{"Text (*.txt)", {"*.txt"}}}},
        {"", {}},
    };
    for (const row& r : rows)
        EXPECT_EQ(parse_file_filter(r.text), r.filters) << r.text;
}

TEST(popup_lines, hidden_entries_left_out_separators_default_greyed_and_ampersands) {
    form f("f");
    auto& head = f.create<menu_entry>("mnu_about");
    head.set_caption("About");
    head.is_default = true;
    auto& hidden = f.create<menu_entry>("mnu_hidden");
    hidden.set_caption("Hidden");
    hidden.set_visible(false);
    auto& bar = f.create<menu_entry>("mnu_bar");
    bar.set_caption("-");
    auto& greyed = f.create<menu_entry>("mnu_greyed");
    greyed.set_caption("Greyed");
    greyed.set_enabled(false);
    auto& snippet = f.create<menu_entry>("mnu_items", 1);
    // This entry does not set access_key, so its ampersand is plain text and is doubled to "&&" in
    // the popup line. The entry below sets it, so "E&xit" passes unchanged.
    snippet.set_caption("Tom & Jerry");
    auto& key = f.create<menu_entry>("mnu_key");
    key.set_caption("E&xit");
    key.access_key = true;

    // Filled by popup_items with the entry behind each line, so that a position in the popup leads
    // back to its entry. The hidden entry is missing from both lists, while the separator stays in
    // both to keep the positions equal.
    std::vector<menu_entry*> shown;
    std::vector<popup_item> items =
        popup_items({&head, &hidden, &bar, &greyed, &snippet, &key}, shown);
    EXPECT_EQ(items, (std::vector<popup_item>{{"About", false, true, true},
                                              {"", true, false, true},
                                              {"Greyed", false, false, false},
                                              {"Tom && Jerry", false, false, true},
                                              {"E&xit", false, false, true}}));
    EXPECT_EQ(shown, (std::vector<menu_entry*>{&head, &bar, &greyed, &snippet, &key}));
}

// A 1280x800 screen: the popup opens away from the nearest edges with its corner beside the
// pointer, and a window opened at the pointer moves in to stay on the screen.
TEST(window_placement, the_popup_leaves_the_pointer_free_and_windows_stay_on_the_screen) {
    const pixel_rect screen{0, 0, 1280, 800};
    struct {
        int x, y;
        pixel_rect popup;
        pixel_rect window;
    } cases[] = {
        {1270, 10, {1070, 11, 200, 300}, {1080, 10, 200, 300}},  // a tray at the top right
        {10, 790, {11, 490, 200, 300}, {10, 500, 200, 300}},     // a panel at the bottom left
        {1270, 790, {1070, 490, 200, 300}, {1080, 500, 200, 300}},
        {100, 100, {101, 101, 200, 300}, {100, 100, 200, 300}},
    };
    // In the first case a popup 200 wide does not fit to the right of 1270, so it opens to the
    // left at 1270 - 200 = 1070, and one pixel below the pointer at 11. The window is only pushed
    // back to 1280 - 200 = 1080 and keeps its top at 10.
    for (const auto& c : cases) {
        pixel_rect popup = place_popup(c.x, c.y, 200, 300, screen);
        EXPECT_EQ(popup, c.popup) << c.x << "," << c.y;
        // The right and bottom edges are outside the rectangle: a popup from 1070 with width 200
        // ends just before 1270, so a pointer at 1270 is free.
        EXPECT_FALSE(c.x >= popup.left && c.x < popup.left + popup.width && c.y >= popup.top &&
                     c.y < popup.top + popup.height);
        EXPECT_EQ(place_at_pointer(c.x, c.y, 200, 300, screen), c.window) << c.x << "," << c.y;
    }
    // A popup taller than the room on both sides stays on the screen.
    EXPECT_EQ(place_popup(100, 400, 200, 900, screen).top, 0);
}

}  // namespace

}  // namespace pastrel
