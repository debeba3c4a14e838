// The view contract on the Qt view, on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <map>

#include "../view_contract.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_platform.h"

namespace pastrel {

// Drives a form shown in a real Qt window for the shared typed test suite instantiated at the end.
// Each case builds the adapter around a form; queries and simulated input then go through the
// widget the view keeps for a control. Popup menus go through the shared platform object instead,
// so test_platform must be set before the tests run.
extern qt_platform* test_platform;

namespace {

class qt_view {
  public:
    qt_view(form& f, int dpi) : form_(f), view_(f, QIcon()) {
        view_.set_dpi(dpi, dpi);
        view_.window().show();
        (void)QTest::qWaitForWindowExposed(&view_.window());
    }

    pixel_rect geometry(const control& c) {
        // Mapped to the window, not the parent, so nested widgets share one origin.
        QWidget* w = view_.widget(c);
        QPoint at = w->mapTo(&view_.window(), QPoint(0, 0));
        return {at.x(), at.y(), w->width(), w->height()};
    }
    std::string text(const control& c) {
        QWidget* w = view_.widget(c);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text().toStdString();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text().toStdString();
        return std::string();
    }
    bool checked(const control& c) {
        auto* b = qobject_cast<QAbstractButton*>(view_.widget(c));
        // A widget that is not a button counts as unchecked.
        return b && b->isChecked();
    }
    void user_click(control& c) {
        QWidget* w = view_.widget(c);
        // Near the left edge, where a check box has its indicator; its empty right part ignores
        // clicks.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    }
    void user_type(control& c, char ch) { QTest::keyClick(view_.widget(c), ch); }
    // The widgets' focus chain, past the inner parts that are no control's widget.
    std::vector<control*> tab_chain() {
        std::map<QWidget*, control*> by_widget;
        for (const auto& c : form_.controls()) {
            if (QWidget* w = view_.widget(*c); w && w->focusPolicy() & Qt::TabFocus)
                by_widget[w] = c.get();
        }
        std::vector<control*> chain;
        // The walk begins at the lowest tab index of zero or more; without one the chain is empty.
        QWidget* start = nullptr;
        for (const auto& [w, c] : by_widget) {
            if (c->tab_index() >= 0 && (!start || c->tab_index() < by_widget[start]->tab_index()))
                start = w;
        }
        QWidget* at = start;
        // The size limit ends the walk even if the focus ring never leads back to start.
        while (at && chain.size() < by_widget.size()) {
            chain.push_back(by_widget[at]);
            QWidget* next = at->nextInFocusChain();
            while (next && next != start && !by_widget.count(next))
                next = next->nextInFocusChain();
            if (next == start)
                break;
            at = next;
        }
        return chain;
    }
    std::vector<popup_item> popup(const std::vector<popup_item>& items) {
        std::vector<popup_item> shown;
        // Queued first because popup_menu blocks: the timer fires in the menu's own event loop,
        // reads the entries and closes it.
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor(
                [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator())
                    shown.push_back({"", true, false, true});
                else
                    shown.push_back({a->text().toStdString(), false,
                                     a->font().bold() && menu->defaultAction() == a,
                                     a->isEnabled()});
            }
            menu->close();
        });
        // Closing without a choice yields -1.
        EXPECT_EQ(test_platform->ui().popup_menu(items), -1);
        return shown;
    }

  private:
    form& form_;
    form_window view_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(qt, view_contract, qt_view);

}  // namespace pastrel
