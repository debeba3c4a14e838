#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/startup.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/form_window.h"
#include "store/store.h"
#include "tray/menu.h"

namespace pastrel {

namespace {

// The real program, loaded on the headless platform with an SQLite store, its settings
// window drawn by the Qt view: what a user does on the widgets runs the program's own
// handlers, and what they change shows on the widgets.
struct loaded_program : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<headless_platform> plat;
    std::unique_ptr<program> prog;
    std::unique_ptr<form_window> view;

    loaded_program() {
        // mkdtemp writes the directory's name over the X's, so the template has to be a writable
        // array.
        char tmpl[] = "/tmp/pastrel-qt-test-XXXXXX";
        dir = ::mkdtemp(tmpl);
        plat = std::make_unique<headless_platform>(make_sqlite_store((dir / "s.sqlite").string()));
        prog = std::make_unique<program>(*plat);
        frmmain_load(*prog);
        view = std::make_unique<form_window>(prog->frmmain, QIcon());
        prog->frmmain.set_visible(true);
    }
    ~loaded_program() override {
        // The view is built on the form inside the program, so it goes first and the form's
        // pointer to it is cleared. The program goes before the platform it refers to, and the
        // directory last, after the platform that was given the store.
        view.reset();
        prog->frmmain.set_view(nullptr);
        prog.reset();
        plat.reset();
        std::filesystem::remove_all(dir);
    }
    template <typename W>
    W* w(const control& c) {
        return qobject_cast<W*>(view->widget(c));
    }
    std::string stored(const std::string& name) {
        // A missing value reads as an empty string, the same as one stored empty.
        return plat->store().read("Software\\Varnock Inc\\Pastrel", name).value_or("");
    }
};

TEST_F(loaded_program, checking_type_it_enables_apply_and_apply_stores_it) {
    frmmain_form& f = prog->frmmain;
    w<QTabWidget>(f.SSTab1)->setCurrentIndex(2);
    QCheckBox* typeit = w<QCheckBox>(f.chk_typeit);
    QPushButton* apply = w<QPushButton>(f.cmd_apply);
    ASSERT_TRUE(typeit && apply);
    EXPECT_FALSE(apply->isEnabled());

    // A check box takes clicks on its indicator and caption only, so the point lies near the left
    // edge and not at the centre.
    QTest::mouseClick(typeit, Qt::LeftButton, {}, QPoint(8, typeit->height() / 2));
    EXPECT_TRUE(f.chk_typeit.checked());
    EXPECT_TRUE(apply->isEnabled());

    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(stored("chk_typeit"), "1");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(f.cmd_apply.enabled());
}

// An empty store: Add shows the new row in the list, selected, with the editing frame
// filled with the new item's texts and the caret in its caption box.
TEST_F(loaded_program, adding_an_item_shows_it_in_the_list_and_the_editing_frame) {
    frmmain_form& f = prog->frmmain;
    QPushButton* add = w<QPushButton>(f.cmd_add);
    QListWidget* list = w<QListWidget>(f.lst_items);
    QLineEdit* caption = w<QLineEdit>(f.txt_caption);
    ASSERT_TRUE(add && list && caption);
    ASSERT_EQ(list->count(), 0);

    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "NEW-ITEM");
    EXPECT_TRUE(w<QPushButton>(f.cmd_apply)->isEnabled());
    EXPECT_EQ(list->currentRow(), 0);
    // The window need not be active here: the widget it gives the focus to when it is.
    EXPECT_EQ(caption->window()->focusWidget(), caption);
    EXPECT_FALSE(view->widget(f.Frame1)->isHidden());
    EXPECT_EQ(caption->text(), "NEW-ITEM");
    EXPECT_EQ(w<QPlainTextEdit>(f.txt_text)->toPlainText(), "Item number 0");
    EXPECT_TRUE(w<QPushButton>(f.cmd_save)->isEnabled());
}

// The editing round a user makes on the widgets: Add and Apply store a new item; a row
// selected, its text edited and saved, is stored and delivered by the next popup.
TEST_F(loaded_program, add_apply_then_edit_and_save_reach_the_store_and_the_menu) {
    // Characters outside ASCII, as UTF-8 bytes, have to come through the widget, the control and
    // the store unchanged.
    const std::string edited = "Greetings, \xE2\x82\xAC 5 \xC3\xBC";
    frmmain_form& f = prog->frmmain;
    QPushButton* add = w<QPushButton>(f.cmd_add);
    QPushButton* apply = w<QPushButton>(f.cmd_apply);
    QListWidget* list = w<QListWidget>(f.lst_items);
    ASSERT_TRUE(add && apply && list);

    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(stored("Number"), "0");
    EXPECT_EQ(plat->store().read(item_key(0), "Caption").value_or(""), "NEW-ITEM");
    EXPECT_EQ(plat->store().read(item_key(0), "Text").value_or(""), "Item number 0");
    ASSERT_EQ(list->count(), 1);

    // visualItemRect counts from the viewport, which is also the widget that takes the list's
    // mouse clicks.
    QRect row = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(f.lst_items.list_index(), 0);
    w<QTabWidget>(f.SSTab1)->setCurrentIndex(1);
    QPlainTextEdit* text = w<QPlainTextEdit>(f.txt_text);
    QPushButton* save = w<QPushButton>(f.cmd_txt);
    ASSERT_TRUE(text && save);
    EXPECT_EQ(text->toPlainText().toStdString(), "Item number 0");
    // With everything selected, the first typed letter replaces the old text.
    text->selectAll();
    // Typed on the keyboard, and the letters a US keyboard lacks pasted in.
    QTest::keyClicks(text, "Greetings, ");
    text->insertPlainText(QString::fromUtf8("\xE2\x82\xAC 5 \xC3\xBC"));
    EXPECT_EQ(f.txt_text.text(), edited);
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(plat->store().read(item_key(0), "Text").value_or(""), edited);

    fill_menu(*prog);
    ASSERT_EQ(prog->state.item_table.size(), 1u);
    EXPECT_EQ(prog->state.item_table[0].text, edited);
    EXPECT_TRUE(f.mnu_items(0).visible());
}

}  // namespace

}  // namespace pastrel
