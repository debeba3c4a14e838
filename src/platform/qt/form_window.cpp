#include "platform/qt/form_window.h"

#include "platform/qt/form_widgets.h"
#include "platform/qt/picker_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "forms/view_rules.h"

namespace pastrel {

namespace {

// Moves the controls of a tab page whenever the page moves, because their geometry is
// given from the tab control's corner, not from the page's.
class page_filter : public QObject {
  public:
    page_filter(std::function<void()> relayout, QObject* parent)
        : QObject(parent), relayout_(std::move(relayout)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
            event->type() == QEvent::Show)
            relayout_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> relayout_;
};

}  // namespace

form_dialog::form_dialog(form& f) : QDialog(nullptr), form_(f) {}

void form_dialog::closeEvent(QCloseEvent* event) {
    // The form decides: the settings window's unload ends the program, the About box
    // refuses a close by the user.
    event->ignore();
    form_.close_by_user();
}

form_window::form_window(form& f, QIcon icon) : form_(f), icon_(std::move(icon)) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        dpi_x_ = std::max(1.0, s->logicalDotsPerInchX());
        dpi_y_ = std::max(1.0, s->logicalDotsPerInchY());
    }
    start_timers();
    f.set_view(this);
}

form_window::~form_window() {
    // The program may have ended its forms already: touch nothing of them, and keep the
    // widgets from reporting anything on their way out.
    for (auto& [c, w] : widgets_)
        w->blockSignals(true);
    if (window_)
        stop_watching_deactivation(window_);
    delete window_.data();
}

int form_window::px_x(int twips) const {
    return twips_to_pixels(twips, dpi_x_);
}

int form_window::px_y(int twips) const {
    return twips_to_pixels(twips, dpi_y_);
}

void form_window::set_dpi(double x, double y) {
    dpi_x_ = x;
    dpi_y_ = y;
}

// The control's place in the client area, from its parent widget's corner.
QRect form_window::designed(const control& c, const QWidget* w) const {
    pixel_rect r = client_pixels(c, dpi_x_, dpi_y_);
    QPoint origin;
    if (const QWidget* parent = w->parentWidget(); parent && parent != window_)
        origin = parent->mapTo(window_.data(), QPoint(0, 0));
    return QRect(r.left - origin.x(), r.top - origin.y(), r.width, r.height);
}

// Parents come before their children in the description, so one pass in that order puts
// every widget where it belongs, also after a tab page moved.
void form_window::place_all() {
    if (!window_)
        return;
    for (const auto& c : form_.controls()) {
        auto it = widgets_.find(c.get());
        if (it == widgets_.end())
            continue;
        QRect r = designed(*c, it->second);
        auto* e = qobject_cast<QLineEdit*>(it->second);
        if (e && c->kind() == control_kind::text_box && look_of(static_cast<text_box&>(*c)).centred)
            fit_centred(*e, r);
        else if (it->second->geometry() != r)
            it->second->setGeometry(r);
    }
}

void form_window::start_timers() {
    for (const auto& c : form_.controls()) {
        if (c->kind() != control_kind::timer)
            continue;
        auto& t = static_cast<timer&>(*c);
        auto* qt = new QTimer(this);
        connect(qt, &QTimer::timeout, this, [&t] { t.tick(); });
        timers_[&t] = qt;
        run_timer(t);
    }
}

// The native timer wakes the program only while the timer is on and has work for ticks.
void form_window::run_timer(timer& t) {
    auto it = timers_.find(&t);
    if (it == timers_.end())
        return;
    bool run = native_timer_runs(t);
    if (run && !it->second->isActive())
        it->second->start(native_interval(t));
    else if (!run)
        it->second->stop();
}

form_dialog& form_window::window() {
    if (!window_)
        build();
    return *window_;
}

QWidget* form_window::widget(const control& c) {
    window();
    auto it = widgets_.find(&c);
    return it == widgets_.end() ? nullptr : it->second;
}

void form_window::build() {
    if (icon_source)
        icon_ = icon_source();
    window_ = new form_dialog(form_);
    form_dialog* w = window_;
    // A tool window with a title bar and a close box: fixed size, no minimise or
    // maximise, and kept out of the taskbar.
    w->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                      Qt::MSWindowsFixedSizeDialogHint);
    w->setWindowTitle(qstr(form_.caption()));
    w->setWindowIcon(icon_);
    w->setFixedSize(px_x(form_.client_width), px_y(form_.client_height));
    w->setSizeGripEnabled(false);
    QFont font = w->font();
    font_choice chosen = form_font();
    QString family = layout_family(qstr(chosen.family));
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSizeF(chosen.points);
    w->setFont(font);
    watch_deactivation(form_, w);

    // Parents come before their children in the description, so one pass places all.
    for (const auto& up : form_.controls()) {
        control& c = *up;
        QWidget* parent = w;
        control* p = c.parent();
        if (p && p->kind() == control_kind::tab_control && tabs_) {
            parent = tabs_->widget(std::max(0, c.tab_page()));
        } else if (p && widgets_.count(p)) {
            parent = widgets_[p];
        }
        QWidget* cw = make_widget(c, parent);
        if (!cw)
            continue;
        widgets_[&c] = cw;
        cw->setGeometry(designed(c, cw));
        sync_all(c);
        connect_widget(c, cw);
    }
    if (tabs_) {
        for (int i = 0; i < tabs_->count(); ++i) {
            QWidget* pg = tabs_->widget(i);
            pg->installEventFilter(new page_filter([this] { place_all(); }, pg));
        }
    }
    place_all();

    // The Tab key follows the designed order.
    std::vector<control*> order;
    for (control* c : tab_order(form_)) {
        if (widgets_.count(c))
            order.push_back(c);
    }
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(widgets_[order[i - 1]], widgets_[order[i]]);
    if (!pending_focus_ && !order.empty())
        pending_focus_ = order.front();
}

void form_window::sync_all(control& c) {
    for (prop p : {prop::caption, prop::text, prop::value, prop::rows, prop::selection, prop::tab,
                   prop::enabled, prop::visible})
        sync(c, p);
}

void form_window::changed(control& c, prop p) {
    if (c.kind() == control_kind::timer) {
        if (p == prop::enabled || p == prop::ticks)
            run_timer(static_cast<timer&>(c));
        return;
    }
    if (&c == &form_) {
        if (p == prop::visible) {
            if (c.visible())
                show_window();
            else if (window_ && window_->isVisible()) {
                window_->hide();
                if (on_hidden)
                    on_hidden();
            }
        } else if (p == prop::caption && window_) {
            window_->setWindowTitle(qstr(c.caption()));
        } else if (p == prop::geometry) {
            placed_ = false;
            // A window fitted to what it shows changes its client size.
            if (window_)
                window_->setFixedSize(px_x(form_.client_width), px_y(form_.client_height));
            if (window_ && window_->isVisible())
                show_window();
        }
        return;
    }
    if (p == prop::focus) {
        pending_focus_ = &c;
        if (window_ && widgets_.count(&c))
            focus_widget(c);
        return;
    }
    if (!window_)
        return;  // drawn from the controls' state when the window is made
    if (p == prop::geometry) {
        place_all();
        return;
    }
    sync(c, p);
}

void form_window::sync(control& c, prop p) {
    auto it = widgets_.find(&c);
    if (it == widgets_.end())
        return;
    QWidget* w = it->second;
    QSignalBlocker block(w);
    switch (p) {
        case prop::enabled:
            w->setEnabled(c.enabled());
            break;
        case prop::visible:
            w->setVisible(c.visible());
            break;
        case prop::caption:
            // Buttons and frames take "&" for an access key; a label without a buddy shows
            // its text as it is.
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(qstr(mnemonic_text(c)));
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                g->setTitle(qstr(mnemonic_text(c)));
            else if (c.kind() == control_kind::label)
                static_cast<QLabel*>(w)->setText(qstr(c.caption()));
            break;
        case prop::text: {
            if (c.kind() != control_kind::text_box)
                break;
            auto& t = static_cast<text_box&>(c);
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                QString text = qstr(t.text());
                if (e->text() != text)
                    e->setText(text);
                if (look_of(t).centred)
                    fit_centred(*e, designed(t, e));
            } else if (show_hotkey_text(w, t.text())) {
            } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
                QString text = display_text(t.text());
                if (e->toPlainText() != text)
                    e->setPlainText(text);
            }
            break;
        }
        case prop::value:
            if (c.kind() == control_kind::check_box)
                static_cast<QCheckBox*>(w)->setChecked(static_cast<check_box&>(c).checked());
            else if (c.kind() == control_kind::option_button)
                static_cast<QRadioButton*>(w)->setChecked(static_cast<option_button&>(c).value());
            break;
        case prop::rows: {
            if (c.kind() != control_kind::list_box)
                break;
            auto* l = static_cast<QListWidget*>(w);
            auto& lst = static_cast<list_box&>(c);
            QStringList rows;
            rows.reserve(static_cast<int>(lst.rows().size()));
            for (const std::string& row : lst.rows())
                rows << qstr(row);
            l->clear();
            l->addItems(rows);  // one insertion, however many rows
            sync(c, prop::selection);
            break;
        }
        case prop::selection: {
            if (c.kind() != control_kind::list_box)
                break;
            auto* l = static_cast<QListWidget*>(w);
            int row = static_cast<list_box&>(c).list_index();
            if (row < 0) {
                l->clearSelection();
                l->setCurrentRow(-1);
            } else if (l->currentRow() != row || !l->item(row)->isSelected()) {
                l->setCurrentRow(row);
            }
            break;
        }
        case prop::tab:
            if (c.kind() == control_kind::tab_control && tabs_)
                tabs_->setCurrentIndex(static_cast<tab_control&>(c).current_tab());
            break;
        default:
            break;
    }
}

void form_window::show_window() {
    form_dialog& w = window();
    if (form_.at_pointer && !w.isVisible()) {
        // The frame's size is known once it has been shown; a title bar's height before.
        QSize outer = w.frameGeometry().size();
        if (outer == w.size())
            outer += QSize(8, 32);
        w.move(position_at_pointer(outer));
        placed_ = true;
    } else if (!placed_) {
        const twips_rect& g = form_.geometry();
        QScreen* s = QGuiApplication::primaryScreen();
        if (has_design_position(form_)) {
            w.move(px_x(g.left), px_y(g.top));
        } else if (s) {
            // No position of its own: the middle of the screen.
            QRect area = s->geometry();
            w.move(area.center() - QPoint(w.width() / 2, w.height() / 2));
        }
        placed_ = true;
    }
    w.setWindowModality(modal_ ? Qt::ApplicationModal : Qt::NonModal);
    // A window manager drops the window's states when it is hidden: set them anew.
    if (!w.isVisible() && on_native_window)
        on_native_window(static_cast<std::uintptr_t>(w.winId()));
    w.show();
    w.raise();
    w.activateWindow();
    if (pending_focus_ && widgets_.count(pending_focus_))
        focus_widget(*pending_focus_);
}

// A box that is filled in anew selects its text as it takes the focus from code, as it does
// when Tab brings the focus there.
void form_window::focus_widget(control& c) {
    QWidget* w = widgets_[&c];
    w->setFocus(Qt::OtherFocusReason);
    auto* e = qobject_cast<QLineEdit*>(w);
    if (e && c.kind() == control_kind::text_box && static_cast<text_box&>(c).select_on_focus)
        e->selectAll();
}

}  // namespace pastrel