#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "forms/msgbox.h"
#include "forms/view_rules.h"
#include "platform/qt/qt_platform.h"
#include "state/program.h"

namespace pastrel {

// Has to point to a live platform before the first test here runs.
extern qt_platform* test_platform;

namespace {

// Runs `act` on the modal box once it is up.
void when_box_shows(std::function<void(QMessageBox&)> act) {
    // The callback holds its own copy of act, because it fires after this function has returned
    // and the caller has opened the box.
    QTimer::singleShot(0, [act] {
        (void)QTest::qWaitFor(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 5000);
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            act(*box);
    });
}

// The popup of these entries as the program opens it: the chosen entry, or null.
menu_entry* open_popup(const std::vector<menu_entry*>& entries) {
    std::vector<menu_entry*> shown;
    int line = test_platform->ui().popup_menu(popup_items(entries, shown));
    return line >= 0 ? shown[static_cast<std::size_t>(line)] : nullptr;
}

TEST(message_box, answers_with_the_codes_of_its_buttons) {
    struct box_case {
        int buttons;
        int enter_answers;  // Enter presses the default button
        QMessageBox::Icon icon;
        int button_count;
    };
    const box_case cases[] = {
        {276, 7, QMessageBox::Critical, 2},  // Yes/No, critical, No the default
        {4, 6, QMessageBox::NoIcon, 2},       {20, 6, QMessageBox::Critical, 2},
        {64, 1, QMessageBox::Information, 1}, {0, 1, QMessageBox::NoIcon, 1},
    };
    for (const box_case& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        QString title;
        when_box_shows([&](QMessageBox& box) {
            icon = box.icon();
            buttons = static_cast<int>(box.buttons().size());
            title = box.windowTitle();
            QTest::keyClick(&box, Qt::Key_Return);
        });
        int answer = msg_box(test_platform->ui(), "Question", c.buttons);
        EXPECT_EQ(answer, c.enter_answers) << c.buttons;
        EXPECT_EQ(icon, c.icon) << c.buttons;
        EXPECT_EQ(buttons, c.button_count) << c.buttons;
        EXPECT_EQ(title, "Varnock Pastrel 2.0");
    }
}

TEST(message_box, the_other_button_gives_the_other_answer) {
    when_box_shows([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(msg_box(test_platform->ui(), "Save?", 276, "Varnock Pastrel"), 6);
}

TEST(file_dialog, takes_the_filter_apart_at_the_bars) {
    // Descriptions and patterns alternate between the bars, and spaces around a bar are dropped.
    // Qt wants the patterns in brackets, separated by spaces, with ";;" between filters:
    // "*.wav;*.au" becomes "(*.wav *.au)". A description that already ends in its pattern doesn't
    // get it twice.
    const std::pair<const char*, const char*> cases[] = {
        {"Wav Files (*.wav) | *.wav", "Wav Files (*.wav)"},
        {"Wav Files|*.wav", "Wav Files (*.wav)"},
        {"Sounds | *.wav;*.au | All | *.*", "Sounds (*.wav *.au);;All (*.*)"},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(qt_file_filter(parse_file_filter(filter)), QString::fromUtf8(expected)) << filter;
}

TEST(popup_menu, shows_the_visible_entries_and_returns_the_chosen_one) {
    frmmain_form f;
    f.mnu_date.set_visible(false);
    menu_entry& item = f.load_menu_item(1);
    item.set_caption("Signature");
    std::vector<menu_entry*> entries = f.popup_entries();

    QStringList shown;
    bool about_bold = false;
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            // A separator is recorded as "-" so that its position can be checked too.
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->text() == "About")
                about_bold = a->font().bold() && menu->defaultAction() == a;
            if (a->text() == "Signature")
                pick = a;
        }
        if (pick) {
            // Enter triggers the active action, so the entry is made active first.
            menu->setActiveAction(pick);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // Without an entry to pick, the menu still has to close, or the blocked call would
            // never return.
            menu->close();
        }
    });
    menu_entry* chosen = open_popup(entries);

    EXPECT_EQ(chosen, &item);
    EXPECT_TRUE(about_bold);
    EXPECT_FALSE(shown.contains("Long Date"));
    EXPECT_TRUE(shown.contains("Signature"));
    EXPECT_EQ(shown.value(0), "About");
    // QStringList::value gives an empty string past the end, so a short menu fails here and
    // doesn't crash.
    EXPECT_EQ(shown.value(3), "-");
}

TEST(popup_menu, a_dismissed_menu_chooses_nothing) {
    frmmain_form f;
    QTimer::singleShot(0, [] {
        (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
        if (QWidget* menu = QApplication::activePopupWidget())
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    EXPECT_EQ(open_popup(f.popup_entries()), nullptr);
}

TEST(popup_menu, shows_a_stored_caption_with_its_ampersand) {
    frmmain_form f;
    f.load_menu_item(1).set_caption("R&D notes");
    QStringList shown;
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            shown << a->text();
        menu->close();
    });
    (void)open_popup(f.popup_entries());
    // Qt's markup: "&&" draws one ampersand and makes no access key.
    EXPECT_TRUE(shown.contains("R&&D notes")) << shown.join('|').toStdString();
}

// The popup opens beside the pointer towards the middle of the screen, so its rectangle
// never holds the pointer: at the top right (a tray at the top), down and to the left.
TEST(popup_menu, opens_beside_the_pointer_towards_the_middle_of_the_screen) {
    QRect area = QGuiApplication::primaryScreen()->geometry();
    const QSize menu(150, 200);
    const QPoint corners[] = {
        {area.right() - 10, area.top() + 10}, {area.right() - 10, area.bottom() - 10},
        {area.left() + 10, area.top() + 10},  {area.left() + 10, area.bottom() - 10},
        area.center() + QPoint(1, 1),
    };
    for (QPoint pointer : corners) {
        QRect placed(popup_position(pointer, menu), menu);
        SCOPED_TRACE(QString("%1,%2").arg(pointer.x()).arg(pointer.y()).toStdString());
        EXPECT_FALSE(placed.contains(pointer));
        EXPECT_TRUE(area.contains(placed));
        // The corner nearest the pointer is beside it.
        int dx =
            std::min(std::abs(placed.left() - pointer.x()), std::abs(placed.right() - pointer.x()));
        int dy =
            std::min(std::abs(placed.top() - pointer.y()), std::abs(placed.bottom() - pointer.y()));
        // A QRect's right and bottom are its last pixels, so a distance of 1 is the pixel right
        // next to the pointer.
        EXPECT_LE(dx, 1);
        EXPECT_LE(dy, 1);
    }
    QRect top_right(popup_position({area.right() - 10, area.top() + 10}, menu), menu);
    // On a screen 1920 wide, right() is 1919: the pointer is at x 1909, the menu's right edge at
    // 1908 and its left edge at 1759.
    EXPECT_EQ(top_right.topRight(), QPoint(area.right() - 11, area.top() + 11));
}

// A button held down since before the popup showed (the click that opened it, the first
// click of a double click) chooses nothing when it is let go over an entry.
TEST(popup_menu, the_release_of_a_press_from_before_the_menu_chooses_nothing) {
    frmmain_form f;
    QWidget before;
    before.resize(50, 50);
    before.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&before));
    // The press goes to another widget while no menu exists; only its release reaches the menu.
    QTest::mousePress(&before, Qt::LeftButton, {}, QPoint(10, 10));
    bool released_on_about = false;
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QPoint about = menu->actionGeometry(menu->actions().value(0)).center();
        // Moving first puts the pointer over the entry, so the release lands where a click of the
        // menu's own would choose it.
        QTest::mouseMove(menu, about);
        QTest::mouseRelease(menu, Qt::LeftButton, {}, about);
        released_on_about = true;
        // The menu should still be open after the release, so Escape ends the blocked call. If the
        // release had chosen the entry, no popup would be left and this would do nothing.
        QTimer::singleShot(100, [] {
            if (QWidget* open = QApplication::activePopupWidget())
                QTest::keyClick(open, Qt::Key_Escape);
        });
    });
    EXPECT_EQ(open_popup(f.popup_entries()), nullptr);
    // Shows that the null came after a release over the entry.
    EXPECT_TRUE(released_on_about);
}

// The kept menu is brought from one list of entries to the next by the rows that differ:
// whatever was changed, added or removed where, the open menu shows exactly the new list,
// and the entry chosen in it gives its own position. Every other list is laid out ahead
// of its opening, as a write to the store makes the program do.
TEST(popup_menu, the_kept_menu_shows_each_new_list_of_entries_exactly) {
    auto entry = [](const char* text) { return popup_item{text}; };
    const popup_item sep{"", true};
    const std::vector<popup_item> head{{"About", false, true}, entry("Settings"), entry("Exit"),
                                       sep, entry("Long Date"), entry("Short Date"), sep};
    struct step {
        const char* name;
        std::vector<popup_item> tail;
    };
    const step steps[] = {
        {"first build", {entry("A"), entry("B"), entry("C")}},
        {"a caption changed", {entry("A"), entry("B2"), entry("C")}},
        {"a row added between two", {entry("A"), entry("X"), entry("B2"), entry("C")}},
        {"the first row removed", {entry("X"), entry("B2"), entry("C")}},
        {"a row became a separator", {entry("X"), sep, entry("C")}},
        {"the last removed, two added at the end", {entry("X"), sep, entry("D"), entry("E")}},
        {"a row added at the start", {entry("W"), entry("X"), sep, entry("D"), entry("E")}},
        {"a row disabled", {entry("W"), {"X", false, false, false}, sep, entry("D"), entry("E")}},
        {"the tail emptied", {}},
        {"rows again", {entry("A"), entry("B")}},
    };
    bool ahead = false;
    for (const step& st : steps) {
        SCOPED_TRACE(st.name);
        std::vector<popup_item> items = head;
        items.insert(items.end(), st.tail.begin(), st.tail.end());
        if ((ahead = !ahead))
            test_platform->ui().prepare_popup(items);
        std::vector<popup_item> shown;
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; },
                                  5000);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions()) {
                shown.push_back(a->isSeparator()
                                    ? sep
                                    : popup_item{a->text().toStdString(),
                                                 false, a->font().bold() && menu->defaultAction() == a,
                                                 a->isEnabled()});
            }
            QAction* last = menu->actions().constLast();
            if (last->isSeparator()) {
                menu->close();
                return;
            }
            menu->setActiveAction(last);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        int chosen = test_platform->ui().popup_menu(items);
        EXPECT_EQ(shown, items);
        EXPECT_EQ(chosen, items.back().separator ? -1 : static_cast<int>(items.size()) - 1);
    }
}

TEST(run_modal, returns_when_the_form_hides) {
    about_form a;
    test_platform->ui().attach_form(a);
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([&] { return a.visible(); }, 5000);
        a.set_visible(false);
    });
    test_platform->ui().run_modal(a);
    EXPECT_FALSE(a.visible());
}

}  // namespace

}  // namespace pastrel
