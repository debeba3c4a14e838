#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <set>
#include <string>

#include "../refused_window.h"
#include "forms/view_rules.h"
#include "platform/qt/form_window.h"
#include "state/program.h"

namespace pastrel {

namespace {

// The settings window drawn by the Qt view, with a counter on every handler.
struct drawn_frmmain : ::testing::Test {
    frmmain_form f;
    std::unique_ptr<form_window> view;
    // Keyed by full_name, which includes the index of an array control, as in "opt_sdate(3)". A
    // control whose handler never ran reads as 0, because operator[] adds the missing entry.
    std::map<std::string, int> runs;

    drawn_frmmain() {
        // The counters go on before the view is built, so a handler set off by the building itself
        // would show up in the counts.
        for (const auto& c : f.controls()) {
            control* ctl = c.get();
            std::string name = ctl->full_name();
            ctl->on_click = [this, name] { ++runs[name]; };
            // A text box counts its changes under the same name as its clicks.
            if (ctl->kind() == control_kind::text_box)
                static_cast<text_box*>(ctl)->on_change = [this, name] { ++runs[name]; };
        }
        view = std::make_unique<form_window>(f, QIcon());
        view->window();
    }
    ~drawn_frmmain() override {
        // The widgets go while the form is alive, and the form's pointer to the view is cleared
        // before the form is destroyed as a member.
        view.reset();
        f.set_view(nullptr);
    }
    template <typename W>
    W* w(const control& c) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't stand in a
        // function that has a result.
        auto* widget = qobject_cast<W*>(view->widget(c));
        EXPECT_NE(widget, nullptr) << c.full_name();
        return widget;
    }
    // A point on the caption's first letters: the part of a check box or option that
    // takes clicks, whatever the control's width.
    QPoint centre(QWidget* widget) { return QPoint(8, widget->height() / 2); }
};

TEST_F(drawn_frmmain, a_change_made_in_code_shows_on_the_widget_and_runs_the_handler_once) {
    f.chk_typeit.set_value(1);
    f.opt_sdate(3).set_value(true);
    f.txt_caption.set_text("Greeting");
    f.txt_text.set_text("Dear Sir,\r\nthanks.");
    f.lst_items.add_item("one");
    f.lst_items.add_item("two");
    f.lst_items.set_list_index(1);
    f.cmd_delete.set_enabled(true);
    f.Frame1.set_visible(true);
    f.cmd_ok.set_caption("Fine");
    f.SSTab1.set_current_tab(2);

    EXPECT_TRUE(w<QCheckBox>(f.chk_typeit)->isChecked());
    EXPECT_TRUE(w<QRadioButton>(f.opt_sdate(3))->isChecked());
    EXPECT_FALSE(w<QRadioButton>(f.opt_sdate(0))->isChecked());
    EXPECT_EQ(w<QLineEdit>(f.txt_caption)->text(), "Greeting");
    // The control was given a Windows line end; toPlainText separates lines with "\n" alone.
    EXPECT_EQ(w<QPlainTextEdit>(f.txt_text)->toPlainText(), "Dear Sir,\nthanks.");
    EXPECT_EQ(w<QListWidget>(f.lst_items)->count(), 2);
    EXPECT_EQ(w<QListWidget>(f.lst_items)->currentRow(), 1);
    EXPECT_TRUE(w<QPushButton>(f.cmd_delete)->isEnabled());
    // The window is never shown in this test, so isVisible would be false for every widget;
    // isHidden tells the frame's own state.
    EXPECT_FALSE(w<QGroupBox>(f.Frame1)->isHidden());
    EXPECT_EQ(w<QPushButton>(f.cmd_ok)->text(), "Fine");
    EXPECT_EQ(w<QTabWidget>(f.SSTab1)->currentIndex(), 2);

    // Setting a control changes its widget, and the widget's own signal must not come back as a
    // second run. For lst_items only the selection counts, not the two rows added before it.
    std::map<std::string, int> once = {{"chk_typeit", 1},
                                       {"opt_sdate(3)", 1},
                                       {"txt_caption", 1},
                                       {"txt_text", 1},
                                       {"lst_items", 1}};
    for (const auto& [name, count] : once)
        EXPECT_EQ(runs[name], count) << name;
    EXPECT_EQ(runs["cmd_ok"], 0);
}

TEST_F(drawn_frmmain, a_user_action_goes_through_the_control_and_runs_the_handler_once) {
    f.lst_items.add_item("one");
    f.lst_items.add_item("two");
    f.Frame1.set_visible(true);
    f.Frame1.set_enabled(true);
    view->window().show();

    // A widget takes clicks only while its page is in front, so the tab is switched before each
    // group of actions.
    w<QTabWidget>(f.SSTab1)->setCurrentIndex(2);
    QTest::mouseClick(w<QCheckBox>(f.chk_value), Qt::LeftButton, {},
                      centre(w<QCheckBox>(f.chk_value)));
    w<QTabWidget>(f.SSTab1)->setCurrentIndex(3);
    QTest::mouseClick(w<QRadioButton>(f.opt_ldate(1)), Qt::LeftButton, {},
                      centre(w<QRadioButton>(f.opt_ldate(1))));
    w<QTabWidget>(f.SSTab1)->setCurrentIndex(0);
    QTest::mouseClick(w<QPushButton>(f.cmd_add), Qt::LeftButton);
    QListWidget* list = w<QListWidget>(f.lst_items);
    // Rows count from 0, so this click selects "two".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    w<QLineEdit>(f.txt_caption)->setFocus();
    QTest::keyClicks(w<QLineEdit>(f.txt_caption), "ab");
    w<QTabWidget>(f.SSTab1)->setCurrentIndex(1);
    QTest::keyClicks(w<QPlainTextEdit>(f.txt_text), "x");
    w<QTabWidget>(f.SSTab1)->setCurrentIndex(3);

    EXPECT_EQ(f.chk_value.value(), 1);
    EXPECT_TRUE(f.opt_ldate(1).value());
    EXPECT_FALSE(f.opt_ldate(0).value());
    EXPECT_EQ(f.lst_items.list_index(), 1);
    // Both boxes start with their design text. The line edit's cursor stands after "Caption", so
    // "ab" is appended; the multi-line box's cursor stands at the start, so "x" goes in front.
    EXPECT_EQ(f.txt_caption.text(), "Captionab");
    EXPECT_EQ(f.txt_text.text(), "xThis is my message");
    EXPECT_EQ(f.SSTab1.current_tab(), 3);

    // txt_caption counts 2 because each typed letter is a change of its own.
    std::map<std::string, int> expected = {{"chk_value", 1}, {"opt_ldate(1)", 1}, {"cmd_add", 1},
                                           {"lst_items", 1}, {"txt_caption", 2},  {"txt_text", 1}};
    for (const auto& [name, count] : expected)
        EXPECT_EQ(runs[name], count) << name;
    // Choosing option 1 must not count as a click on option 0 in the same group.
    EXPECT_EQ(runs["opt_ldate(0)"], 0);
}

TEST_F(drawn_frmmain, a_click_on_the_selected_option_keeps_it_on) {
    f.opt_ldate(0).set_value(true);
    runs.clear();
    view->window().show();
    w<QTabWidget>(f.SSTab1)->setCurrentIndex(3);
    QRadioButton* r = w<QRadioButton>(f.opt_ldate(0));
    QTest::mouseClick(r, Qt::LeftButton, {}, centre(r));
    // Both sides are checked, because the control could be switched off while the radio button
    // stays checked.
    EXPECT_TRUE(f.opt_ldate(0).value());
    EXPECT_TRUE(r->isChecked());
}

TEST_F(drawn_frmmain, a_handler_that_changes_other_controls_is_mirrored_without_echo) {
    // As the row handler does: a selection loads the editing boxes.
    f.lst_items.on_click = [this] {
        // This handler replaces the fixture's counter, so it has to count for itself.
        ++runs["lst_items"];
        f.txt_caption.set_text(f.lst_items.list(f.lst_items.list_index()));
    };
    f.lst_items.add_item("Address");
    view->window().show();
    QListWidget* list = w<QListWidget>(f.lst_items);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(w<QLineEdit>(f.txt_caption)->text(), "Address");
    EXPECT_EQ(runs["lst_items"], 1);
    // One run, from set_text inside the row handler; the update of the line edit must not report a
    // second change.
    EXPECT_EQ(runs["txt_caption"], 1);
}

TEST_F(drawn_frmmain, controls_sit_at_their_twips_geometry) {
    view->window().show();
    struct placed {
        const control* c;
        // The widget that the control's left and top count from: the window, the tab control or a
        // frame. It has to be an ancestor of the control's widget, as mapTo requires.
        const QWidget* relative_to;
    };
    QWidget* win = &view->window();
    QWidget* tabs = view->widget(f.SSTab1);
    const placed cases[] = {
        {&f.cmd_ok, win},
        {&f.cmd_apply, win},
        {&f.SSTab1, win},
        {&f.lst_items, tabs},
        {&f.cmd_delete, tabs},
        {&f.txt_text, tabs},
        {&f.chk_typeit, tabs},
        {&f.opt_sdate(2), view->widget(*f.opt_sdate(2).parent())},
        {&f.txt_caption, view->widget(f.Frame1)},
    };
    for (const placed& p : cases) {
        // A tab's controls are laid out when their tab comes to the front.
        if (p.c->tab_page() >= 0)
            f.SSTab1.set_current_tab(p.c->tab_page());
        QWidget* widget = view->widget(*p.c);
        const twips_rect& g = p.c->geometry();
        QPoint at = widget->mapTo(const_cast<QWidget*>(p.relative_to), QPoint(0, 0));
        // The position has to match exactly, while width and height may be a pixel off through
        // rounding.
        EXPECT_EQ(at, QPoint(view->px_x(g.left), view->px_y(g.top))) << p.c->full_name();
        EXPECT_NEAR(widget->width(), view->px_x(g.width), 1) << p.c->full_name();
        EXPECT_NEAR(widget->height(), view->px_y(g.height), 1) << p.c->full_name();
    }
    EXPECT_EQ(win->size(), QSize(view->px_x(f.client_width), view->px_y(f.client_height)));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(win->minimumSize(), win->maximumSize());
    Qt::WindowFlags flags = win->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Qt::Tool shares bits with the other window types, so the whole type field is compared; a
    // plain "&" test would also be true for a dialog.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
}

// A stored caption shows every "&" it has; a design caption with an access key keeps it.
TEST_F(drawn_frmmain, captions_show_their_ampersands_and_only_design_access_keys_underline) {
    f.opt_ldate(0).set_caption("R&D notes");
    f.opt_sdate(1).set_caption("Terms & Conditions");
    control& frame2 = *f.opt_ldate(0).parent();
    frame2.set_caption("A&B");
    struct shown {
        QAbstractButton* widget;
        QString text;  // in Qt's markup, where "&&" draws one ampersand
        QKeySequence shortcut;
    };
    const shown cases[] = {
        {w<QRadioButton>(f.opt_ldate(0)), "R&&D notes", QKeySequence()},
        {w<QRadioButton>(f.opt_sdate(1)), "Terms && Conditions", QKeySequence()},
        {w<QPushButton>(f.cmd_apply), "&Apply", QKeySequence(Qt::ALT | Qt::Key_A)},
        {w<QPushButton>(f.cmd_ok), "OK", QKeySequence()},
    };
    for (const shown& c : cases) {
        EXPECT_EQ(c.widget->text(), c.text);
        // Qt makes the shortcut from a single "&" in the text, so "&Apply" gives Alt+A, and an
        // empty shortcut shows that "&&" made no access key.
        EXPECT_EQ(c.widget->shortcut(), c.shortcut) << c.text.toStdString();
    }
    // A group box is not a QAbstractButton, so it can't be a row of the table above.
    EXPECT_EQ(w<QGroupBox>(frame2)->title(), "A&&B");
}

// As in a Windows multi-line box: Tab and Shift+Tab leave the Items Text box for the
// controls beside it in the Tab order, Ctrl+Tab types a tab character into it.
TEST_F(drawn_frmmain, tab_leaves_the_text_box_and_ctrl_tab_types_a_tab) {
    view->window().show();
    f.SSTab1.set_current_tab(1);
    // A widget has the keyboard focus only while its window is the active one.
    QApplication::setActiveWindow(&view->window());
    auto* text = w<QPlainTextEdit>(f.txt_text);
    text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasFocus(); }, 2000));
    // Tab passes over disabled widgets, so the button has to be enabled to be the next stop.
    f.cmd_txt.set_enabled(true);
    runs.clear();
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->widget(f.cmd_txt));
    text->setFocus();
    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    QTest::keyClick(text, Qt::Key_Backtab, Qt::ShiftModifier);
    // Back past the hidden controls of the other tabs, to the tab bar.
    auto* tabs = w<QTabWidget>(f.SSTab1);
    EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar());
    EXPECT_EQ(f.txt_text.text(), "This is my message");
    EXPECT_EQ(runs["txt_text"], 0);

    text->setFocus();
    // Puts the typed tab after the text, where the next comparison expects it.
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), text);
    EXPECT_EQ(f.txt_text.text(), "This is my message\t");
    EXPECT_EQ(runs["txt_text"], 1);
    // Ctrl+Tab is also QTabWidget's key for the next page, so the text box has to take it before
    // the tab control does.
    EXPECT_EQ(f.SSTab1.current_tab(), 1);
}

// A control on a tab counts its place from the tab control's top-left corner, a control
// in a frame from the frame's: in the window's client area, at 15 twips a pixel, where the
// Windows program puts it too.
TEST_F(drawn_frmmain, tab_page_controls_sit_at_their_place_in_the_client_area) {
    view->window().show();
    struct at_client {
        const control* c;
        QPoint px;
    };
    const at_client cases[] = {
        {&f.lst_items, {16, 48}},      {&f.cmd_add, {16, 264}},     {&f.cmd_delete, {120, 264}},
        {&f.txt_caption, {192, 80}},   {&f.cmd_save, {192, 264}},   {&f.txt_text, {16, 64}},
        {&f.cmd_txt, {376, 40}},       {&f.chk_wav, {24, 48}},      {&f.chk_typeit, {32, 264}},
        {&f.cmd_text, {232, 256}},     {&f.opt_ldate(0), {24, 64}}, {&f.opt_sdate(5), {24, 224}},
        {&f.opt_sdate(3), {192, 176}},
    };
    // 1440 twips are one inch, so 96 pixels mean 15 twips a pixel: a control 240 twips from the
    // left is at x 16. At another resolution the figures above don't hold.
    if (view->px_x(1440) != 96)
        GTEST_SKIP() << "the figures are for 96 DPI";
    QWidget* win = &view->window();
    for (const at_client& p : cases) {
        f.SSTab1.set_current_tab(p.c->tab_page());
        EXPECT_EQ(view->widget(*p.c)->mapTo(win, QPoint(0, 0)), p.px) << p.c->full_name();
    }
}

// Tab walks the settings window in the designed order, the controls of the hidden tabs
// included (Qt skips them as Windows does), and from the last button round to the tabs.
TEST_F(drawn_frmmain, the_tab_key_follows_the_designed_order) {
    const std::vector<std::string> expected = {
        "SSTab1",
        // Date
        "opt_sdate(5)",
        "opt_sdate(4)",
        "opt_sdate(3)",
        "opt_sdate(2)",
        "opt_sdate(1)",
        "opt_sdate(0)",
        "opt_ldate(1)",
        "opt_ldate(0)",
        // Settings
        "chk_value",
        "cmd_play",
        "cmd_wav",
        "txt_wavfile",
        "chk_wav",
        // Items Text
        "txt_text",
        "cmd_txt",
        // Settings: Type It
        "chk_typeit",
        "cmd_text",
        // Keyboard
        "chk_hotkey",
        "txt_hotkey",
        "chk_expand",
        "opt_trigger(0)",
        "opt_trigger(1)",
        "txt_exclude",
        "chk_paste",
        "txt_paste_min",
        "chk_whole",
        "cmd_export",
        "cmd_import",
        "txt_team",
        "cmd_team",
        // Items/Caption
        "lst_items",
        "txt_caption",
        "txt_abbrev",
        "cmd_save",
        "chk_fields",
        "cmd_add",
        "cmd_delete",
        "cmd_up",
        "cmd_down",
        "txt_find",
        // the window's buttons
        "cmd_ok",
        "cmd_cancel",
        "cmd_apply",
    };
    std::map<QWidget*, std::string> names;
    for (const auto& c : f.controls()) {
        if (QWidget* widget = view->widget(*c))
            names[widget] = c->full_name();
    }
    // The focus chain from the tab control round to it again, past the inner parts of the
    // controls (the tab control's bar, a list's viewport).
    QWidget* first = view->widget(f.SSTab1);
    std::vector<std::string> walked{names[first]};
    for (QWidget* next = first->nextInFocusChain(); next && next != first;
         next = next->nextInFocusChain()) {
        auto it = names.find(next);
        if (it != names.end() && (next->focusPolicy() & Qt::TabFocus))
            walked.push_back(it->second);
        if (walked.size() > 200)
            break;
    }
    EXPECT_EQ(walked, expected);
}

TEST_F(drawn_frmmain, the_native_timer_runs_while_enabled_and_needing_ticks) {
    int ticks = 0;
    f.tim_clip.on_timer = [&] { ++ticks; };
    struct step {
        bool enabled;
        bool needs_ticks;
        bool ticking;
    };
    // The timer should tick only when both flags are set. The last step sets them again after each
    // has been off, to show that the timer starts anew.
    const step steps[] = {
        {true, true, true}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const step& s : steps) {
        // Set before enabled, so that the third step never has both flags on, not even between the
        // two calls.
        f.tim_clip.set_needs_ticks(s.needs_ticks);
        f.tim_clip.set_enabled(s.enabled);
        // Events still waiting are handled before the count is taken, so a tick from the previous
        // step isn't charged to this one.
        QCoreApplication::processEvents();
        int before = ticks;
        if (s.ticking) {
            // Three more ticks show that the timer repeats and doesn't fire just once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= before + 3; }, 5000));
        } else {
            QTest::qWait(60);  // six periods of 10 ms
            EXPECT_EQ(ticks, before);
        }
    }
    // on_timer refers to the local ticks, while the form lives on in the fixture after this body
    // ends, so the timer is stopped here.
    f.tim_clip.set_enabled(false);
}

TEST(about_window, draws_the_box_and_lets_the_key_handler_discard_keys) {
    about_form a;
    int keys = 0;
    // The key is passed by reference; setting it to 0 discards it before it reaches the text.
    a.Text1.on_key_press = [&](char32_t& k) {
        ++keys;
        k = 0;
    };
    form_window view(a, QIcon());
    view.window().show();
    auto* text = qobject_cast<QLineEdit*>(view.widget(a.Text1));
    auto* ok = qobject_cast<QPushButton*>(view.widget(a.cmdOk));
    auto* title = qobject_cast<QLabel*>(view.widget(a.lbltxt));
    ASSERT_TRUE(text && ok && title);
    std::string before = a.Text1.text();
    text->setFocus();
    QTest::keyClicks(text, "zz");
    // One call for each letter; the unchanged texts below show that both were discarded.
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(a.Text1.text(), before);
    EXPECT_EQ(text->text().toStdString(), before);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(title->font().bold());
    EXPECT_FALSE(text->hasFrame());
    EXPECT_EQ(text->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(text->palette().color(QPalette::Base), QColor(192, 192, 192));
    // The local view is destroyed before the form, in reverse order of declaration, so the form
    // lets go of it while both are alive.
    a.set_view(nullptr);
}

TEST(about_window, a_close_by_the_user_asks_the_form) {
    about_form a;
    int asked = 0;
    a.on_query_unload = [&](bool& cancel, int mode) {
        ++asked;
        // Refuses only a close that comes from the user.
        cancel = mode == form::unload_by_user;
    };
    form_window view(a, QIcon());
    a.set_visible(true);
    // close() sends the same close event as the title bar's button, so the form is asked before
    // the window goes.
    view.window().close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(view.window().isVisible());
    // Hiding the form in code takes the window down, although the handler refuses a close by the
    // user.
    a.set_visible(false);
    EXPECT_FALSE(view.window().isVisible());
    a.set_view(nullptr);
}

TEST(form_window_kinds, a_control_of_a_kind_without_widget_stops_the_window_with_its_name) {
    form f("frmodd");
    f.create<button>("cmd_ok");
    f.create<odd_control>("odd_one");
    form_window view(f, QIcon());
    expect_refused([&] { view.window(); }, "frmodd", "odd_one");
    f.set_view(nullptr);
}

}  // namespace

}  // namespace pastrel
