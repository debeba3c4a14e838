// The widgets of each kind of control, and how a user's action on each reaches its control.
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <stdexcept>

#include "forms/view_rules.h"
#include "platform/qt/form_widgets.h"
#include "platform/qt/form_window.h"
#include "platform/qt/picker_widgets.h"

namespace pastrel {

QString qstr(const std::string& s) {
    return QString::fromStdString(s);
}

// The settings window shows line breaks as the platform's; CR LF from Windows-made texts
// shows as one break.
QString display_text(const std::string& s) {
    QString t = qstr(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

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

namespace {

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

// A multi-line box keeps Tab for moving the focus, as every other control of the window
// does (and Shift+Tab back); Ctrl+Tab types a tab character into it.
class tab_key_filter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
                static_cast<QPlainTextEdit*>(watched)->insertPlainText(QStringLiteral("\t"));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Ctrl+Up and Ctrl+Down in a list ask its model to move the selected row; the list itself
// would only move the selection.
class move_key_filter : public QObject {
  public:
    move_key_filter(list_box& list, QObject* parent) : QObject(parent), list_(list) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !list_.on_move_key)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return false;
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
            return false;
        list_.move_key(key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    }

  private:
    list_box& list_;
};

}  // namespace

QWidget* form_window::make_widget(control& c, QWidget* parent) {
    switch (c.kind()) {
        case control_kind::tab_control: {
            auto& t = static_cast<tab_control&>(c);
            tabs_ = new QTabWidget(parent);
            QFont f = tabs_->tabBar()->font();
            font_choice chosen = font_of(t);
            QString family = layout_family(qstr(chosen.family));
            if (!family.isEmpty())
                f.setFamily(family);
            f.setPointSizeF(chosen.points);
            tabs_->tabBar()->setFont(f);
            for (const std::string& caption : t.tabs)
                tabs_->addTab(new QWidget(tabs_), qstr(caption));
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
            if (t.hotkey_field)
                return make_hotkey_field(t, parent);
            QWidget* w = nullptr;
            if (t.multi_line) {
                auto* e = new QPlainTextEdit(parent);
                e->setLineWrapMode(QPlainTextEdit::NoWrap);
                e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                e->setTabChangesFocus(true);
                e->installEventFilter(new tab_key_filter(e));
                w = e;
            } else {
                auto* e = new QLineEdit(parent);
                if (t.max_length)
                    e->setMaxLength(static_cast<int>(t.max_length));
                text_look look = look_of(t);
                e->setFrame(look.framed);
                if (look.centred)
                    e->setAlignment(Qt::AlignCenter);
                if (look.grey) {
                    // Only read on this desktop: a grey field takes no typing.
                    e->setReadOnly(true);
                    QPalette pal = e->palette();
                    pal.setColor(QPalette::Base,
                                 QColor(read_only_grey, read_only_grey, read_only_grey));
                    e->setPalette(pal);
                    e->setAutoFillBackground(true);
                }
                if (look.arrow_pointer)
                    e->setCursor(Qt::ArrowCursor);
                watch_special_keys(t, e);
                w = e;
            }
            if (t.on_key_press)
                w->installEventFilter(new key_filter(t, w));
            return w;
        }
        case control_kind::list_box: {
            auto* l = new QListWidget(parent);
            l->setSelectionMode(QAbstractItemView::SingleSelection);
            l->setUniformItemSizes(true);  // thousands of rows lay out at once
            draw_row_details(static_cast<list_box&>(c), l);
            l->installEventFilter(new move_key_filter(static_cast<list_box&>(c), l));
            return l;
        }
        case control_kind::frame:
            return new QGroupBox(parent);
        case control_kind::label: {
            auto* l = new QLabel(parent);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (font_of(c).bold) {
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
            }
            return l;
        }
        case control_kind::image: {
            auto* l = new QLabel(parent);
            pixel_rect r = client_pixels(c, dpi_x_, dpi_y_);
            l->setPixmap(icon_.pixmap(std::max(1, std::min(r.width, r.height))));
            l->setAlignment(Qt::AlignCenter);
            return l;
        }
        // Drawn by the tray menu, ticking without a widget, or opened as a dialog.
        case control_kind::timer:
        case control_kind::menu_entry:
        case control_kind::common_dialog:
            return nullptr;
        case control_kind::form:
            break;
    }
    throw std::logic_error("The window " + form_.name() + " has no widget for " + c.full_name() +
                           ".");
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
            // The press before it has selected the row.
            connect(l, &QListWidget::itemDoubleClicked, this, [this, &lst, l](QListWidgetItem* it) {
                lst.set_list_index(l->row(it));
                sync(lst, prop::selection);
                lst.dbl_click();
            });
            break;
        }
        default:
            break;
    }
}
}  // namespace pastrel
