#include <gtest/gtest.h>

#include "fixture.h"
#include "forms/control.h"
#include "forms/error.h"
#include "forms/msgbox.h"

namespace pastrel {

namespace {

// Records every property change, as a backend's view would see it.
struct recording_view : form_view {
    std::vector<std::string> seen;
    void changed(control& c, prop p) override {
        seen.push_back(c.full_name() + ":" + std::to_string(static_cast<int>(p)));
    }
};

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
        a[i] = &f.create<option_button>("opt_a", i);
        a[i]->place(&frame_a, -1, -1);
    }
    auto& b0 = f.create<option_button>("opt_b", 0);
    b0.place(&frame_b, -1, -1);
    std::vector<int> clicked;
    a[0]->on_click = [&] { clicked.push_back(0); };
    a[1]->on_click = [&] { clicked.push_back(1); };

    b0.set_value(true);
    a[0]->set_value(true);
    a[1]->set_value(true);
    EXPECT_FALSE(a[0]->value());
    EXPECT_TRUE(a[1]->value());
    EXPECT_TRUE(b0.value());
    EXPECT_EQ(clicked, (std::vector<int>{0, 1}));
}

TEST(forms_test, a_missing_array_element_raises_340) {
    form f("test");
    control_array<menu_entry> items;
    items.add(0, &f.create<menu_entry>("mnu_items", 0));
    EXPECT_NO_THROW(items(0));
    try {
        items(3);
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
    txt.max_length = 3;
    txt.set_text("abcdef");
    txt.set_enabled(false);
    EXPECT_EQ(txt.text(), "abc");
    EXPECT_EQ(view.seen.size(), 2u);
}

class message_box_test : public program_test {};

TEST_F(message_box_test, a_box_without_title_shows_the_application_title) {
    EXPECT_EQ(msg_box(*plat, "hello", mb_information), answer_ok);
    EXPECT_EQ(msg_box(*plat, "sure?", mb_yes_no + mb_critical + mb_default_second, "T"), answer_no);
    ASSERT_EQ(plat->messages.size(), 2u);
    EXPECT_EQ(plat->messages[0].title, "Varnock Pastrel 2.0");
    EXPECT_EQ(plat->messages[1].title, "T");
}

}  // namespace

}  // namespace pastrel

namespace pastrel {

namespace {

TEST(forms_close_test, a_close_by_the_user_asks_the_form_then_unloads_or_hides) {
    for (bool refuse : {true, false}) {
        for (bool has_unload : {true, false}) {
            form f("test");
            f.set_visible(true);
            int unloads = 0;
            f.on_query_unload = [&](bool& cancel, int mode) {
                EXPECT_EQ(mode, form::unload_by_user);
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

}  // namespace

}  // namespace pastrel
