#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/startup.h"
#include "fixture.h"
#include "settings/about.h"

namespace pastrel {

namespace {

// Records which control the box asked to focus last.
class focus_view : public form_view {
  public:
    void changed(control& c, prop p) override {
        if (p == prop::focus)
            focused = &c;
    }
    control* focused = nullptr;
};

class about_test : public program_test {
  protected:
    about_test() {
        seed({{"A", "a"}});
        frmmain_load(*prog);
        box().set_view(&view);
    }
    ~about_test() override { box().set_view(nullptr); }
    about_form& box() { return prog->FrmAproposA; }

    // Shows the box as the About entry does: load, then modal until it is hidden.
    void open(std::function<void(form&)> script) {
        box().on_load();
        plat->modal_script = std::move(script);
        plat->ui().run_modal(box());
    }
    // The middle of the screen for the box's whole window.
    void expect_centred() {
        screen_metrics s = plat->ui().screen();
        const twips_rect& g = box().geometry();
        EXPECT_GT(g.width, box().client_width);
        EXPECT_GT(g.height, box().client_height);
        EXPECT_LE(std::abs(2 * g.left + g.width - s.width_twips), 1);
        EXPECT_LE(std::abs(2 * g.top + g.height - s.height_twips), 1);
    }

    focus_view view;
};

TEST_F(about_test, opens_centred_with_the_focus_on_ok) {
    box().cmdOk.set_caption("");
    open([&](form&) {
        expect_centred();
        EXPECT_EQ(view.focused, &box().cmdOk);
        EXPECT_EQ(box().cmdOk.caption(), "OK");
        EXPECT_EQ(box().lbltxt.caption(), "Pastrel Version 1.0");
        EXPECT_TRUE(box().is_loaded);
        box().cmdOk.click();
    });
    EXPECT_EQ(plat->modal_forms, (std::vector<std::string>{"FrmAproposA"}));
}

TEST_F(about_test, only_ok_closes_the_box_and_enter_presses_it) {
    bool still_open_after_user_close = false;
    open([&](form& f) {
        // The close box, Close in the system menu and Alt+F4 all ask with mode 0.
        EXPECT_FALSE(f.query_unload(form::unload_by_user));
        still_open_after_user_close = f.visible() && box().is_loaded;
        EXPECT_TRUE(box().cmdOk.is_default);  // Enter presses OK
        box().cmdOk.click();
    });
    EXPECT_TRUE(still_open_after_user_close);
    EXPECT_FALSE(box().visible());
    EXPECT_FALSE(box().is_loaded);
    // The program's own unload and the system's go ahead.
    EXPECT_TRUE(box().query_unload(form::unload_by_code));
    EXPECT_TRUE(box().query_unload(2));
}

TEST_F(about_test, a_key_typed_into_the_address_is_discarded_and_ok_gets_the_focus) {
    std::string address = box().Text1.text();
    open([&](form&) {
        for (char32_t typed : {U'a', U'Z', U' ', U'\x08', U'\xE4'}) {
            view.focused = &box().Text1;
            char32_t key = typed;
            box().Text1.on_key_press(key);
            EXPECT_EQ(key, 0u);
            EXPECT_EQ(view.focused, &box().cmdOk);
        }
        box().cmdOk.click();
    });
    EXPECT_EQ(box().Text1.text(), address);
    EXPECT_FALSE(address.empty());
}

TEST_F(about_test, moved_closed_and_opened_again_it_is_centred_again) {
    open([&](form& f) {
        twips_rect moved = f.geometry();
        moved.left = 15;
        moved.top = 30;
        f.set_geometry(moved);
        box().cmdOk.click();
    });
    EXPECT_EQ(box().geometry().left, 15);
    open([&](form&) {
        expect_centred();
        box().cmdOk.click();
    });
}

}  // namespace

}  // namespace pastrel
