/*
 * Checks the Qt drawing of the picker and of the settings' hotkey field against the forms behind
 * them. Three plain tests try the conversions between key sequences and hotkey words, and the
 * placing of a window at the pointer. The others run a whole program on the headless platform:
 * on_hotkey() opens the picker, QTest sends keys and clicks to the real widgets, and the results
 * are read from the forms, the platform's clipboard and the key it listens for. GoogleTest builds
 * a new fixture for every such test, so no store or window state passes between them.
 */
#include <gtest/gtest.h>

#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/startup.h"
#include "picker/hotkey.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/form_window.h"
#include "platform/qt/picker_widgets.h"
#include "store/store.h"
#include "tray/picker_window.h"

namespace pastrel {

namespace {

TEST(hotkey_field_words, a_recorded_combination_reads_as_the_settings_write_it) {
    struct {
        QKeyCombination pressed;
        const char* text;  // "" when the program cannot listen for it
    } cases[] = {
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Insert, "Ctrl+Shift+Insert"},
        {Qt::CTRL | Qt::ALT | Qt::Key_F7, "Ctrl+Alt+F7"},
        {Qt::META | Qt::Key_Space, "Win+Space"},
        {Qt::CTRL | Qt::Key_PageDown, "Ctrl+PageDown"},
        {QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter), "Ctrl+Enter"},
        {Qt::CTRL | Qt::Key_Slash, "Ctrl+/"},
        // Shift gives another symbol on the same key: the key is what is kept.
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Exclam, "Ctrl+Shift+1"},
        {Qt::ALT | Qt::SHIFT | Qt::Key_Question, "Alt+Shift+/"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, "Ctrl+Shift+Tab"},
        {QKeyCombination(Qt::Key_A), ""},
        {Qt::SHIFT | Qt::Key_A, ""},
        {QKeyCombination(Qt::Key_F5), ""},
        {Qt::CTRL | Qt::Key_Escape, ""},
        {Qt::CTRL | Qt::Key_Eacute, ""},
    };
    // The expected text is the failure message too; the cases that expect "" therefore fail
    // without naming their combination.
    for (const auto& c : cases)
        EXPECT_EQ(hotkey_of_sequence(QKeySequence(c.pressed)), c.text) << c.text;
    EXPECT_EQ(hotkey_of_sequence(QKeySequence()), "");
}

// Text goes to a sequence and back, so the two functions must agree on the spelling and on the
// order of modifiers: Ctrl, Alt, Shift, Win.
TEST(hotkey_field_words, the_settings_words_give_the_same_combination_back) {
    for (const char* text : {"Ctrl+Shift+Insert", "Ctrl+Alt+Shift+Win+F24", "Alt+`", "Win+Z",
                             "Ctrl+0", "Ctrl+Shift+Delete", "Alt+Home", "Ctrl+\\", "Ctrl+Tab"})
        EXPECT_EQ(hotkey_of_sequence(sequence_of_hotkey(text)), text);
    // Shift without Ctrl, Alt or Win is refused in this direction too, and an empty sequence
    // stands for "no hotkey" just as "" does.
    EXPECT_TRUE(sequence_of_hotkey("Shift+A").isEmpty());
    EXPECT_TRUE(sequence_of_hotkey("").isEmpty());
}

// An edge is the area's start plus its length, less the window's size: 0 + 1280 - 330 = 950 across
// and 28 + 772 - 330 = 470 down. On the second screen it is 1280 + 1024 - 330 = 1974 and 768 - 330
// = 438. QRect::right() and bottom() are one less than these sums, so a calculation with them
// comes out one pixel off.
TEST(picker_position, the_window_opens_at_the_pointer_and_stays_on_its_screen) {
    const QRect area(0, 28, 1280, 772);      // below a panel
    const QRect second(1280, 0, 1024, 768);  // a screen to the right
    const QSize size(330, 330);
    struct {
        QPoint pointer;
        QRect area;
        QPoint expected;
    } cases[] = {
        {{400, 300}, area, {400, 300}},
        {{1270, 790}, area, {950, 470}},     // bottom right: moved in by its size
        {{5, 5}, area, {5, 28}},             // over the panel: below it
        {{2000, 100}, second, {1974, 100}},  // the right screen's own edge
        {{1300, 700}, second, {1300, 438}},
    };
    // No two cases share a pointer x, so it is enough to tell which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(position_at_pointer(c.pointer, size, c.area), c.expected) << c.pointer.x();
}

// The program on the headless platform, its picker and settings window drawn by the Qt view.
struct drawn_picker : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<headless_platform> plat;
    std::unique_ptr<program> prog;
    std::unique_ptr<form_window> picker_view;
    std::unique_ptr<form_window> main_view;

    drawn_picker() {
        // mkdtemp writes the directory's name over the X's, so the template has to be a writable
        // array.
        char tmpl[] = "/tmp/pastrel-qt-test-XXXXXX";
        dir = ::mkdtemp(tmpl);
        plat = std::make_unique<headless_platform>(make_sqlite_store((dir / "s.sqlite").string()));
        store_backend& st = plat->store();
        make_key(st, parent_key);
        make_key(st, program_key);
        // Four items give three rows, as "-" takes none: Signature is row 0, Invoice reminder row
        // 1, Address row 2. The program adds two rows of its own, which makes the five that the
        // tests count; row 3 is Long Date. A change here moves the row numbers used below.
        const char* items[][2] = {{"Signature", "Kind regards,\r\nAlex"},
                                  {"-", "-"},
                                  {"Invoice reminder", "Dear customer, your invoice"},
                                  {"Address", "1 Main Street"}};
        for (long i = 0; i < 4; ++i) {
            std::string text = items[i][1];
            make_key(st, item_key(i));
            write_value(st, item_key(i), "Caption", items[i][0]);
            write_value_sized(st, item_key(i), "Text", text, static_cast<long>(text.size()));
        }
        // The index of the last item, with the items stored at 0 to 3.
        write_value(st, program_key, "Number", "3");
        prog = std::make_unique<program>(*plat);
        frmmain_load(*prog);
        // The views are made on forms that frmmain_load has already prepared, and they refer to
        // forms owned by prog, so prog has to outlive them.
        picker_view = std::make_unique<form_window>(prog->frmpicker, QIcon());
        main_view = std::make_unique<form_window>(prog->frmmain, QIcon());
        plat->foreground = window_handle{42};
    }
    // Taken down in the reverse of the building order: the views first, then the forms' links to
    // them, so that no form is left with a view that is gone while prog is destroyed. The platform
    // goes after the program built on it, and the directory last, once the store in it is
    // released.
    ~drawn_picker() override {
        picker_view.reset();
        main_view.reset();
        prog->frmpicker.set_view(nullptr);
        prog->frmmain.set_view(nullptr);
        prog.reset();
        plat.reset();
        std::filesystem::remove_all(dir);
    }
    // qobject_cast gives null when the form's control is drawn by another kind of widget, or by
    // none.
    QLineEdit* search() {
        return qobject_cast<QLineEdit*>(picker_view->widget(prog->frmpicker.txt_search));
    }
    QListWidget* list() {
        return qobject_cast<QListWidget*>(picker_view->widget(prog->frmpicker.lst_picker));
    }
    QKeySequenceEdit* key_field() {
        return qobject_cast<QKeySequenceEdit*>(main_view->widget(prog->frmmain.txt_hotkey));
    }
    // Reads the line edit inside the QKeySequenceEdit, which is what the user sees; keySequence()
    // is the recorded value and is checked apart from it.
    QString field_text() { return key_field()->findChild<QLineEdit*>()->text(); }
};

TEST_F(drawn_picker, the_search_box_hands_the_list_keys_to_the_picker_and_keeps_the_others) {
    plat->desk().on_hotkey();
    ASSERT_TRUE(picker_view->window().isVisible());
    ASSERT_NE(search(), nullptr);
    EXPECT_EQ(list()->count(), 5);
    QTest::keyClicks(search(), "in");
    // The caption match comes first although Signature stands before Invoice reminder in the full
    // list, so Return on row 0 delivers the invoice text.
    EXPECT_EQ(list()->count(), 3);  // Invoice reminder, then the texts "Kind", "Main"
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(search(), Qt::Key_Down);
    // Both sides are checked: the form's index shows that the picker got the key, the widget's row
    // that the view followed.
    EXPECT_EQ(prog->frmpicker.lst_picker.list_index(), 1);
    EXPECT_EQ(list()->currentRow(), 1);
    QTest::keyClick(search(), Qt::Key_Home);
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(search()->cursorPosition(), 2);  // the box did not take Home
    // Shift+Home stays the box's own: it selects.
    QTest::keyClick(search(), Qt::Key_Home, Qt::ShiftModifier);
    // The selection runs from the cursor at 2 back to 0. Had the plain Home above moved the
    // cursor, there would be nothing left to select.
    EXPECT_EQ(search()->selectedText(), "in");
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_FALSE(picker_view->window().isVisible());
    EXPECT_EQ(plat->clipboard().value_or(""), "Dear customer, your invoice");
}

TEST_F(drawn_picker, escape_closes_the_picker_and_delivers_nothing) {
    plat->desk().on_hotkey();
    // "addr" leaves Address in the list, so there is a text that Return would have delivered.
    QTest::keyClicks(search(), "addr");
    QTest::keyClick(search(), Qt::Key_Escape);
    EXPECT_FALSE(prog->frmpicker.visible());
    EXPECT_FALSE(picker_view->window().isVisible());
    EXPECT_FALSE(plat->clipboard().has_value());
}

TEST_F(drawn_picker, a_double_click_on_a_row_delivers_that_row) {
    plat->desk().on_hotkey();
    QListWidget* l = list();
    // visualItemRect is in the viewport's coordinates, hence the clicks go to the viewport and not
    // to the list. The rectangle is a copy, so it stays usable whatever the first click does to
    // the row.
    QRect row = l->visualItemRect(l->item(2));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_FALSE(prog->frmpicker.visible());
    EXPECT_EQ(plat->clipboard().value_or(""), "1 Main Street");
}

TEST_F(drawn_picker, losing_the_activation_closes_the_picker_but_hiding_does_not_count) {
    plat->desk().on_hotkey();
    QEvent away(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&picker_view->window(), &away);
    EXPECT_FALSE(prog->frmpicker.visible());
    EXPECT_FALSE(plat->clipboard().has_value());
    // Hidden, the window's deactivation reaches nothing.
    int closed = 0;
    // Replaces the program's own handler, so the count shows whether the view passes the event on
    // at all.
    prog->frmpicker.on_deactivate = [&closed] { ++closed; };
    QCoreApplication::sendEvent(&picker_view->window(), &away);
    EXPECT_EQ(closed, 0);
}

TEST_F(drawn_picker, each_row_shows_its_text_dimmed_after_its_caption) {
    plat->desk().on_hotkey();
    QListWidget* l = list();
    l->resize(400, 200);
    QImage shot = l->viewport()->grab().toImage();
    QColor base = l->palette().color(QPalette::Base);
    // The part of a row right of its caption: Address has its text there, a date has none.
    auto marks = [&](int r) {
        // Counts the pixels that differ from the background, starting 12 pixels past the caption's
        // width to clear the caption itself. A highlighted row would count nearly whole, so this
        // only works on rows that are not selected.
        QRect rect = l->visualItemRect(l->item(r));
        int from = rect.left() + l->fontMetrics().horizontalAdvance(l->item(r)->text()) + 12;
        int n = 0;
        for (int x = from; x < rect.right(); ++x)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                n += QColor(shot.pixel(x, y)) != base;
        return n;
    };
    EXPECT_GT(marks(2), 20);  // Address: "1 Main Street"
    EXPECT_EQ(marks(3), 0);   // Long Date
}

TEST_F(drawn_picker, thousands_of_rows_arrive_in_one_insertion) {
    plat->desk().on_hotkey();
    // Attached after the picker has filled its list, so that only the insertion made by set_rows
    // is counted.
    QSignalSpy inserted(list()->model(), &QAbstractItemModel::rowsInserted);
    std::vector<std::string> rows(3000, "Answer");
    prog->frmpicker.lst_picker.set_rows(rows, std::vector<std::string>(3000, "Dear customer"));
    EXPECT_EQ(list()->count(), 3000);
    EXPECT_EQ(inserted.count(), 1);
}

TEST_F(drawn_picker, the_key_field_takes_a_usable_combination_through_the_box) {
    main_view->window().show();
    // The key field is on the page with index 4. The other pages of a QTabWidget are hidden, and a
    // hidden widget cannot take the focus.
    qobject_cast<QTabWidget*>(main_view->widget(prog->frmmain.SSTab1))->setCurrentIndex(4);
    ASSERT_NE(key_field(), nullptr);
    EXPECT_EQ(field_text(), "Ctrl+Shift+Insert");
    int changes = 0;
    // A copy of the handler, which the counting one calls so that the program still reacts to the
    // change. A reference would name the new handler and call itself without end.
    auto earlier = prog->frmmain.txt_hotkey.on_change;
    prog->frmmain.txt_hotkey.on_change = [&] {
        ++changes;
        earlier();
    };
    key_field()->setFocus();
    QTest::keyClick(key_field(), Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(prog->frmmain.txt_hotkey.text(), "Ctrl+Alt+F7");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(field_text(), "Ctrl+Alt+F7");
    ASSERT_TRUE(plat->listening.has_value());
    EXPECT_EQ(hotkey_text(*plat->listening), "Ctrl+Alt+F7");
    EXPECT_TRUE(prog->frmmain.cmd_apply.enabled());

    // A letter alone would take the letter from every program: the field goes back.
    QTest::keyClick(key_field(), Qt::Key_A);
    EXPECT_EQ(prog->frmmain.txt_hotkey.text(), "Ctrl+Alt+F7");
    // Still 1: the refused key was never reported as a change, not even as one that was then
    // undone.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(field_text(), "Ctrl+Alt+F7");

    // Set in code, the field shows it.
    prog->frmmain.txt_hotkey.set_text("Win+F2");
    EXPECT_EQ(field_text(), "Win+F2");
    // The recorded sequence has to follow as well, not just the text shown.
    EXPECT_EQ(key_field()->keySequence(), QKeySequence(Qt::META | Qt::Key_F2));
}

// Backspace, Delete or Space alone empties the field: the box, the field and the key listened
// for agree that there is no hotkey; with a modifier they are a combination like any other.
TEST_F(drawn_picker, backspace_delete_or_space_alone_empties_the_key_field) {
    main_view->window().show();
    qobject_cast<QTabWidget*>(main_view->widget(prog->frmmain.SSTab1))->setCurrentIndex(4);
    ASSERT_NE(key_field(), nullptr);
    key_field()->setFocus();
    for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(k).toString().toStdString());
        // Gives every pass a hotkey to lose; without it the second and third keys would be tried
        // on a field already empty.
        QTest::keyClick(key_field(), Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(plat->listening.has_value());
        // Setting Ctrl+Alt+F7 enables the button, so it is switched off here to show that emptying
        // the field enables it by itself.
        prog->frmmain.cmd_apply.set_enabled(false);
        QTest::keyClick(key_field(), k);
        EXPECT_EQ(prog->frmmain.txt_hotkey.text(), "");
        EXPECT_EQ(field_text(), "");
        EXPECT_TRUE(key_field()->keySequence().isEmpty());
        EXPECT_FALSE(plat->listening.has_value());
        EXPECT_TRUE(prog->frmmain.cmd_apply.enabled());
    }
    // Starts from the field that Space has just emptied, so the text and the key listened for can
    // only come from this combination.
    QTest::keyClick(key_field(), Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(prog->frmmain.txt_hotkey.text(), "Ctrl+Alt+Delete");
    ASSERT_TRUE(plat->listening.has_value());
    EXPECT_EQ(hotkey_text(*plat->listening), "Ctrl+Alt+Delete");
}

}  // namespace

}  // namespace pastrel
