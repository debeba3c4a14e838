#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "state/program.h"
#include "platform/qt/qt_platform.h"

namespace pastrel {

extern qt_platform* test_platform;

namespace {

// Runs `act` on the modal box once it is up.
void when_box_shows(std::function<void(QMessageBox&)> act) {
    QTimer::singleShot(0, [act] {
        (void)QTest::qWaitFor(
            [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 5000);
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            act(*box);
    });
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
        int answer = test_platform->message_box("Question", c.buttons, "");
        EXPECT_EQ(answer, c.enter_answers) << c.buttons;
        EXPECT_EQ(icon, c.icon) << c.buttons;
        EXPECT_EQ(buttons, c.button_count) << c.buttons;
        EXPECT_EQ(title, "Varnock Pastrel 2.0");
    }
}

TEST(message_box, the_other_button_gives_the_other_answer) {
    when_box_shows([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(test_platform->message_box("Save?", 276, "Varnock Pastrel"), 6);
}

TEST(file_dialog, takes_the_filter_apart_at_the_bars) {
    const std::pair<const char*, const char*> cases[] = {
        {"Wav Files (*.wav) | *.wav", "Wav Files (*.wav)"},
        {"Wav Files|*.wav", "Wav Files (*.wav)"},
        {"Sounds | *.wav;*.au | All | *.*", "Sounds (*.wav *.au);;All (*.*)"},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(qt_file_filter(filter), QString::fromUtf8(expected)) << filter;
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
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->text() == "About")
                about_bold = a->font().bold() && menu->defaultAction() == a;
            if (a->text() == "Signature")
                pick = a;
        }
        if (pick) {
            menu->setActiveAction(pick);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    menu_entry* chosen = test_platform->popup_menu(entries);

    EXPECT_EQ(chosen, &item);
    EXPECT_TRUE(about_bold);
    EXPECT_FALSE(shown.contains("Long Date"));
    EXPECT_TRUE(shown.contains("Signature"));
    EXPECT_EQ(shown.value(0), "About");
    EXPECT_EQ(shown.value(3), "-");
}

TEST(popup_menu, a_dismissed_menu_chooses_nothing) {
    frmmain_form f;
    QTimer::singleShot(0, [] {
        (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
        if (QWidget* menu = QApplication::activePopupWidget())
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    EXPECT_EQ(test_platform->popup_menu(f.popup_entries()), nullptr);
}

TEST(run_modal, returns_when_the_form_hides) {
    about_form a;
    test_platform->attach_form(a);
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([&] { return a.visible(); }, 5000);
        a.set_visible(false);
    });
    test_platform->run_modal(a);
    EXPECT_FALSE(a.visible());
}

}  // namespace

}  // namespace pastrel
