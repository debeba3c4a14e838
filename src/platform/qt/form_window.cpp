#include "platform/qt/form_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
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

namespace pastrel {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The settings window shows line breaks as the platform's; CR LF from Windows-made texts
// shows as one break.
QString display_text(const std::string& s) {
    QString t = q(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Runs the key-press handler of a text box before the key reaches the widget.
class key_filter : public QObject {
  public:
    key_filter(text_box& box, QObject* parent) : QObject(parent), box_(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !box_.on_key_press)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        char32_t ch = text.toUcs4().value(0);
        box_.on_key_press(ch);
        return ch == 0;
    }

  private:
    text_box& box_;
};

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

// The windows were laid out for an 8 point sans serif of Windows' metrics: use it, or the
// closest font this desktop has, so no caption outgrows its control.
QString layout_family(const QString& wanted) {
    QStringList families = QFontDatabase::families();
    for (const QString& f :
         {wanted, QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
          QStringLiteral("Arimo"), QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
          QStringLiteral("DejaVu Sans Condensed")}) {
        if (!f.isEmpty() && families.contains(f, Qt::CaseInsensitive))
            return f;
    }
    return QString();
}

// A field that is only read shows its whole text: when this desktop's font makes the text
// wider than the field, the field grows to both sides around its centre.
void fit_centred(QLineEdit& e, QRect designed) {
    int needed = e.fontMetrics().horizontalAdvance(e.text()) + 8;
    if (needed > designed.width()) {
        int grow = needed - designed.width();
        designed.adjust(-grow / 2, 0, grow - grow / 2, 0);
    }
    if (e.geometry() != designed)
        e.setGeometry(designed);
}

}  // namespace

form_dialog::form_dialog(form_window& owner, form& f) : QDialog(nullptr), owner_(owner), form_(f) {}

void form_dialog::closeEvent(QCloseEvent* event) {
    // The form decides: the settings window's unload ends the program, the About box
    // refuses a close by the user.
    event->ignore();
    if (!form_.query_unload(form::unload_by_user))
        return;
    if (form_.on_unload)
        form_.on_unload();
    else
        form_.set_visible(false);
    (void)owner_;
}

form_window::form_window(form& f, QIcon icon) : form_(f), icon_(std::move(icon)) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        twips_per_px_x_ = 1440.0 / std::max(1.0, s->logicalDotsPerInchX());
        twips_per_px_y_ = 1440.0 / std::max(1.0, s->logicalDotsPerInchY());
    }
    start_timers();
    f.set_view(this);
}

form_window::~form_window() {
    // The program may have ended its forms already: touch nothing of them, and keep the
    // widgets from reporting anything on their way out.
    for (auto& [c, w] : widgets_)
        w->blockSignals(true);
    delete window_.data();
}

int form_window::px_x(int twips) const {
    return static_cast<int>(std::lround(twips / twips_per_px_x_));
}

int form_window::px_y(int twips) const {
    return static_cast<int>(std::lround(twips / twips_per_px_y_));
}

QRect form_window::to_pixels(const twips_rect& r) const {
    int left = px_x(r.left);
    int top = px_y(r.top);
    return QRect(left, top, px_x(r.left + r.width) - left, px_y(r.top + r.height) - top);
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
    bool run = t.enabled() && t.needs_ticks();
    if (run && !it->second->isActive())
        it->second->start(std::max(1, t.interval));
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
    window_ = new form_dialog(*this, form_);
    form_dialog* w = window_;
    // A tool window with a title bar and a close box: fixed size, no minimise or
    // maximise, and kept out of the taskbar.
    w->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                      Qt::MSWindowsFixedSizeDialogHint);
    w->setWindowTitle(q(form_.caption()));
    w->setWindowIcon(icon_);
    w->setFixedSize(px_x(form_.client_width), px_y(form_.client_height));
    w->setSizeGripEnabled(false);
    QFont font = w->font();
    QString family = layout_family(QStringLiteral("MS Sans Serif"));
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSizeF(8.25);
    w->setFont(font);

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
        if (p && p->kind() == control_kind::tab_control && parent != w)
            tab_pages_[parent].push_back(&c);
        else
            cw->setGeometry(to_pixels(c.geometry()));
        sync_all(c);
        connect_widget(c, cw);
    }
    for (auto& [page, list] : tab_pages_) {
        QWidget* pg = page;
        pg->installEventFilter(new page_filter([this, pg] { place_on_tab(pg); }, pg));
        place_on_tab(pg);
    }

    // The Tab key follows the designed order.
    std::vector<control*> order;
    for (const auto& c : form_.controls()) {
        if (c->tab_index() >= 0 && widgets_.count(c.get()))
            order.push_back(c.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](control* a, control* b) { return a->tab_index() < b->tab_index(); });
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(widgets_[order[i - 1]], widgets_[order[i]]);
    if (!pending_focus_ && !order.empty())
        pending_focus_ = order.front();
}

void form_window::place_on_tab(QWidget* page) {
    if (!tabs_)
        return;
    QPoint offset = page->mapTo(tabs_, QPoint(0, 0));
    for (control* c : tab_pages_[page])
        widgets_[c]->setGeometry(to_pixels(c->geometry()).translated(-offset));
}

QWidget* form_window::make_widget(control& c, QWidget* parent) {
    switch (c.kind()) {
        case control_kind::tab_control: {
            auto& t = static_cast<tab_control&>(c);
            tabs_ = new QTabWidget(parent);
            QFont f = tabs_->tabBar()->font();
            QString family = layout_family(q(t.tab_font));
            if (!family.isEmpty())
                f.setFamily(family);
            f.setPointSizeF(t.tab_font_points);
            tabs_->tabBar()->setFont(f);
            for (const std::string& caption : t.tabs)
                tabs_->addTab(new QWidget(tabs_), q(caption));
            return tabs_;
        }
        case control_kind::button: {
            auto* b = new QPushButton(parent);
            b->setAutoDefault(false);
            if (static_cast<button&>(c).is_default) {
                b->setAutoDefault(true);
                b->setDefault(true);
            }
            return b;
        }
        case control_kind::check_box:
            return new QCheckBox(parent);
        case control_kind::option_button: {
            // The form keeps each frame's group exclusive; the widget only shows it.
            auto* r = new QRadioButton(parent);
            r->setAutoExclusive(false);
            return r;
        }
        case control_kind::text_box: {
            auto& t = static_cast<text_box&>(c);
            QWidget* w = nullptr;
            if (t.multi_line) {
                auto* e = new QPlainTextEdit(parent);
                e->setLineWrapMode(QPlainTextEdit::NoWrap);
                e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                w = e;
            } else {
                auto* e = new QLineEdit(parent);
                if (t.max_length)
                    e->setMaxLength(static_cast<int>(t.max_length));
                if (t.read_only_look) {
                    e->setFrame(false);
                    e->setAlignment(Qt::AlignCenter);
                    e->setReadOnly(true);
                    QPalette pal = e->palette();
                    pal.setColor(QPalette::Base, QColor(192, 192, 192));
                    e->setPalette(pal);
                    e->setAutoFillBackground(true);
                    e->setCursor(Qt::ArrowCursor);
                }
                w = e;
            }
            if (t.on_key_press)
                w->installEventFilter(new key_filter(t, w));
            return w;
        }
        case control_kind::list_box: {
            auto* l = new QListWidget(parent);
            l->setSelectionMode(QAbstractItemView::SingleSelection);
            return l;
        }
        case control_kind::frame:
            return new QGroupBox(parent);
        case control_kind::label: {
            auto* l = new QLabel(parent);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (static_cast<label&>(c).bold) {
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
            }
            return l;
        }
        case control_kind::image: {
            auto* l = new QLabel(parent);
            QRect r = to_pixels(c.geometry());
            l->setPixmap(icon_.pixmap(std::max(1, std::min(r.width(), r.height()))));
            l->setAlignment(Qt::AlignCenter);
            return l;
        }
        default:
            return nullptr;
    }
}

void form_window::connect_widget(control& c, QWidget* w) {
    switch (c.kind()) {
        case control_kind::tab_control: {
            auto& t = static_cast<tab_control&>(c);
            connect(tabs_, &QTabWidget::currentChanged, this, [this, &t](int i) {
                t.set_current_tab(i);
                sync(t, prop::tab);
            });
            break;
        }
        case control_kind::button: {
            connect(static_cast<QPushButton*>(w), &QPushButton::clicked, this, [&c] { c.click(); });
            break;
        }
        case control_kind::check_box: {
            auto& chk = static_cast<check_box&>(c);
            connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, this, [this, &chk](bool on) {
                chk.set_value(on ? 1 : 0);
                sync(chk, prop::value);
            });
            break;
        }
        case control_kind::option_button: {
            // A click on an option turns it on, never off.
            auto& opt = static_cast<option_button&>(c);
            connect(static_cast<QRadioButton*>(w), &QRadioButton::clicked, this, [this, &opt] {
                opt.set_value(true);
                sync(opt, prop::value);
            });
            break;
        }
        case control_kind::text_box: {
            auto& t = static_cast<text_box&>(c);
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                connect(e, &QLineEdit::textEdited, this, [this, &t](const QString& text) {
                    t.set_text(text.toStdString());
                    sync(t, prop::text);
                });
            } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
                connect(e, &QPlainTextEdit::textChanged, this, [this, &t, e] {
                    t.set_text(e->toPlainText().toStdString());
                    sync(t, prop::text);
                });
            }
            break;
        }
        case control_kind::list_box: {
            auto& lst = static_cast<list_box&>(c);
            auto* l = static_cast<QListWidget*>(w);
            connect(l, &QListWidget::itemSelectionChanged, this, [this, &lst, l] {
                QList<QListWidgetItem*> sel = l->selectedItems();
                int row = sel.isEmpty() ? -1 : l->row(sel.front());
                lst.set_list_index(row);
                sync(lst, prop::selection);
            });
            break;
        }
        default:
            break;
    }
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
            window_->setWindowTitle(q(c.caption()));
        } else if (p == prop::geometry) {
            placed_ = false;
            if (window_ && window_->isVisible())
                show_window();
        }
        return;
    }
    if (p == prop::focus) {
        pending_focus_ = &c;
        if (window_ && widgets_.count(&c))
            widgets_[&c]->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!window_)
        return;  // drawn from the controls' state when the window is made
    if (p == prop::geometry) {
        if (QWidget* w = widgets_.count(&c) ? widgets_[&c] : nullptr) {
            QWidget* page = w->parentWidget();
            if (tab_pages_.count(page))
                place_on_tab(page);
            else
                w->setGeometry(to_pixels(c.geometry()));
        }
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
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(q(c.caption()));
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                g->setTitle(q(c.caption()));
            else if (c.kind() == control_kind::label)
                static_cast<QLabel*>(w)->setText(q(c.caption()));
            break;
        case prop::text: {
            if (c.kind() != control_kind::text_box)
                break;
            auto& t = static_cast<text_box&>(c);
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                QString text = q(t.text());
                if (e->text() != text)
                    e->setText(text);
                if (t.read_only_look)
                    fit_centred(*e, to_pixels(t.geometry()));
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
            l->clear();
            for (const std::string& row : lst.rows())
                l->addItem(q(row));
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
    if (!placed_) {
        const twips_rect& g = form_.geometry();
        QScreen* s = QGuiApplication::primaryScreen();
        if (g.width > 0 || g.left != 0 || g.top != 0) {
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
        widgets_[pending_focus_]->setFocus(Qt::OtherFocusReason);
}

}  // namespace pastrel
