#pragma once

// The cases every view of the forms passes, whichever toolkit draws it. A backend's test
// instantiates them with an adapter V that has:
//   V(form& f, int dpi)                  becomes the view of `f`, drawn at `dpi`
//   pixel_rect geometry(const control&)   the widget's place in the window's client area
//   std::string text(const control&)      the text the widget shows
//   bool checked(const control&)          the check box's mark on the widget
//   void user_click(control&)             the user clicks the widget
//   void user_type(control&, char)        the user types one character into the text box
//   std::vector<control*> tab_chain()     the controls in the order the Tab key visits them
//   std::vector<popup_item> popup(items)  the lines the native popup shows for `items`

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/view_rules.h"

namespace pastrel {

// A small window: a frame that holds a check box and a text box, and a button, drawn in
// that order but tabbed button first. The twips are not whole pixels at either DPI, so the
// rounding of the parent's offset shows.
struct contract_form : form {
    contract_form()
        : form("frmcontract"),
          fra(create<frame>("fra")),
          chk(create<check_box>("chk")),
          txt(create<text_box>("txt")),
          cmd(create<button>("cmd")) {
        set_caption("Contract");
        client_width = 4000;
        client_height = 3000;
        fra.set_caption("Frame");
        fra.set_geometry({105, 105, 3000, 1800});
        fra.place(nullptr, -1, -1);
        chk.set_caption("Check");
        chk.set_geometry({105, 305, 1500, 300});
        chk.place(&fra, -1, 2);
        txt.set_geometry({105, 905, 2000, 300});
        txt.place(&fra, -1, 1);
        cmd.set_caption("Push");
        cmd.set_geometry({2500, 2200, 1200, 400});
        cmd.place(nullptr, -1, 0);
        chk.on_click = [this] { ++chk_runs; };
        txt.on_change = [this] { ++txt_runs; };
    }
    frame& fra;
    check_box& chk;
    text_box& txt;
    button& cmd;
    int chk_runs = 0;
    int txt_runs = 0;
};

template <typename V>
class view_contract : public ::testing::Test {
  protected:
    contract_form f;
    std::unique_ptr<V> view;
    void draw(int dpi) { view = std::make_unique<V>(f, dpi); }
    void TearDown() override {
        view.reset();
        f.set_view(nullptr);
    }
};

TYPED_TEST_SUITE_P(view_contract);

TYPED_TEST_P(view_contract, a_change_made_in_code_shows_on_the_widget_and_runs_its_handler_once) {
    this->draw(96);
    contract_form& f = this->f;
    f.chk.set_value(1);
    f.txt.set_text("typed in code");
    f.chk.set_caption("Checked");
    EXPECT_TRUE(this->view->checked(f.chk));
    EXPECT_EQ(this->view->text(f.txt), "typed in code");
    EXPECT_EQ(this->view->text(f.chk), "Checked");
    EXPECT_EQ(f.chk_runs, 1);
    EXPECT_EQ(f.txt_runs, 1);
    f.chk.set_value(0);
    EXPECT_FALSE(this->view->checked(f.chk));
    EXPECT_EQ(f.chk_runs, 2);
}

TYPED_TEST_P(view_contract, a_users_change_on_the_widget_goes_through_the_control) {
    this->draw(96);
    contract_form& f = this->f;
    this->view->user_click(f.chk);
    EXPECT_EQ(f.chk.value(), 1);
    EXPECT_TRUE(this->view->checked(f.chk));
    EXPECT_EQ(f.chk_runs, 1);
    this->view->user_type(f.txt, 'x');
    EXPECT_EQ(f.txt.text(), "x");
    EXPECT_EQ(this->view->text(f.txt), "x");
    EXPECT_EQ(f.txt_runs, 1);
}

TYPED_TEST_P(view_contract, the_tab_key_follows_the_tab_order) {
    this->draw(96);
    contract_form& f = this->f;
    EXPECT_EQ(this->view->tab_chain(), (std::vector<control*>{&f.cmd, &f.txt, &f.chk}));
}

TYPED_TEST_P(view_contract, widgets_sit_at_their_twips_at_96_and_144_dpi) {
    contract_form& f = this->f;
    struct at {
        int dpi;
        const control* c;
        pixel_rect px;
    };
    // The text box's corner is 210 twips from the client's: 14 px at 96 DPI and 21 at 144,
    // where the frame's 105 twips alone would round to 10.5 -> 11.
    const at cases[] = {
        {96, &f.fra, {7, 7, 200, 120}},     {96, &f.txt, {14, 67, 133, 20}},
        {96, &f.cmd, {167, 147, 80, 26}},   {144, &f.fra, {11, 11, 300, 180}},
        {144, &f.txt, {21, 101, 200, 30}},  {144, &f.chk, {21, 41, 150, 30}},
        {144, &f.cmd, {250, 220, 120, 40}},
    };
    for (int dpi : {96, 144}) {
        this->draw(dpi);
        for (const at& a : cases) {
            if (a.dpi != dpi)
                continue;
            pixel_rect got = this->view->geometry(*a.c);
            EXPECT_TRUE(got == a.px) << a.c->name() << " at " << dpi << " DPI: " << got.left << ","
                                     << got.top << " " << got.width << "x" << got.height;
            EXPECT_TRUE(got == client_pixels(*a.c, dpi, dpi)) << a.c->name();
        }
        this->view.reset();
        f.set_view(nullptr);
    }
}

TYPED_TEST_P(view_contract, the_popup_shows_its_lines_as_given) {
    this->draw(96);
    const std::vector<popup_item> items = {
        {"About", false, true, true},
        {"", true, false, true},
        {"Greyed", false, false, false},
        {"Tom && Jerry", false, false, true},
    };
    EXPECT_EQ(this->view->popup(items), items);
}

REGISTER_TYPED_TEST_SUITE_P(view_contract,
                            a_change_made_in_code_shows_on_the_widget_and_runs_its_handler_once,
                            a_users_change_on_the_widget_goes_through_the_control,
                            the_tab_key_follows_the_tab_order,
                            widgets_sit_at_their_twips_at_96_and_144_dpi,
                            the_popup_shows_its_lines_as_given);

}  // namespace pastrel
