/*
 * Builds forms from descriptions with build_form and checks three outcomes: descriptions that must
 * be refused, the values a control gets when its description leaves them out, and the design state
 * of the frmmain description. Each test starts from an empty form that build_form fills. The last
 * two then look controls up by name and array index and read their state back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "forms/form_build.h"
#include "refused_window.h"
#include "state/form_desc.h"

namespace pastrel {
namespace {

using k = control_kind;

// A window of the given controls.
form_desc test_window(std::vector<control_desc> controls) {
    // The refusal test expects the name frmtest beside the name of the offending control.
    return {"frmtest", "Test", 1000, 1000, -1, -1, std::move(controls)};
}

// The last two cases pin down the order and the exact element: Frame9 is in the list but comes
// after chk_early, and Label3 asks for element 1 of Frame3 where just element 0 is made. A control
// with an index is named with it, as in odd_one(2).
TEST(form_build, a_control_no_window_holds_stops_the_build_with_its_name) {
    const struct {
        const char* what;
        form_desc desc;
        const char* named;
    } cases[] = {
        {"a window as a control", test_window({ctl(k::form, "frm_inner")}), "frm_inner"},
        {"a kind this build does not know",
         test_window({ctl(k::button, "cmd_ok"), ctl(static_cast<control_kind>(99), "odd_one", 2)}),
         "odd_one(2)"},
        {"a parent not made before it",
         test_window({ctl(k::check_box, "chk_early").in("Frame9"), ctl(k::frame, "Frame9")}),
         "chk_early"},
        {"a parent of another array element",
         test_window({ctl(k::frame, "Frame3", 0), ctl(k::label, "Label3").in("Frame3", 1)}),
         "Label3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so that controls made before a build stopped cannot meet the
        // next description.
        form f(c.desc.name);
        expect_refused([&] { build_form(f, c.desc); }, "frmtest", c.named);
    }
}

TEST(form_build, values_left_out_take_the_usual_ones) {
    form f("frmtest");
    build_form(f, test_window({ctl(k::button, "cmd_plain")}));
    const control& c = *f.find("cmd_plain");
    EXPECT_EQ(c.kind(), k::button);
    // -1 means none for the index, the tab page and the tab index, because 0 is a real array
    // element and a real page.
    EXPECT_EQ(c.index(), -1);
    EXPECT_EQ(c.caption(), "");
    EXPECT_EQ(c.parent(), nullptr);
    EXPECT_EQ(c.tab_page(), -1);
    EXPECT_EQ(c.tab_index(), -1);
    EXPECT_TRUE(c.enabled());
    EXPECT_TRUE(c.visible());
    EXPECT_FALSE(c.access_key);
}

// A few controls of the settings window whose design state is easy to swap by mistake
// (enabled against visible, a frame's array index), written out.
struct design_case {
    const char* name;
    int index;
    // Null for a control without a parent; parent_index is then not read.
    const char* parent;
    int parent_index;
    // A control inside a frame has the page of that frame: Frame1 is on page 0, and so is cmd_save
    // within it.
    int tab_page;
    int tab_order;
    bool enabled;
    bool visible;
    bool access_key;
};

TEST(form_build, the_settings_window_keeps_its_design_state) {
    const design_case cases[] = {
        {"cmd_apply", -1, nullptr, -1, -1, 7, false, true, true},
        {"tim_clip", -1, nullptr, -1, -1, -1, false, true, false},
        {"Image1", -1, nullptr, -1, -1, -1, true, false, false},
        {"Frame1", -1, "SSTab1", -1, 0, -1, false, false, false},
        {"cmd_save", -1, "Frame1", -1, 0, 2, false, true, false},
        {"chk_wav", -1, "Frame3", 0, 2, 21, true, true, false},
        {"chk_value", -1, "Frame3", 1, 2, 17, true, true, false},
        {"opt_sdate", 2, "Frame4", -1, 3, 12, true, true, false},
        {"mnu_current", -1, nullptr, -1, -1, -1, true, false, false},
        {"mnu_items", 0, "mnu_current", -1, -1, -1, true, true, false},
    };
    form f("frmmain");
    build_form(f, frmmain_desc());
    // The table covers just a few controls, so the count is what notices one that was dropped or
    // added elsewhere.
    EXPECT_EQ(f.controls().size(), frmmain_desc().controls.size());
    for (const design_case& d : cases) {
        SCOPED_TRACE(std::string(d.name) + "(" + std::to_string(d.index) + ")");
        const control* c = f.find(d.name, d.index);
        // An assertion, because the checks below dereference c.
        ASSERT_NE(c, nullptr);
        const control* parent = d.parent ? f.find(d.parent, d.parent_index) : nullptr;
        // A parent named in the table must be found. Otherwise a missing Frame3(1) would give null
        // here, and a chk_value built without a parent would pass the next check.
        ASSERT_EQ(parent == nullptr, d.parent == nullptr);
        EXPECT_EQ(c->parent(), parent);
        EXPECT_EQ(c->tab_page(), d.tab_page);
        EXPECT_EQ(c->tab_index(), d.tab_order);
        EXPECT_EQ(c->enabled(), d.enabled);
        EXPECT_EQ(c->visible(), d.visible);
        EXPECT_EQ(c->access_key, d.access_key);
    }
}

}  // namespace
}  // namespace pastrel
