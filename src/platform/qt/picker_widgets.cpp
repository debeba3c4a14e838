// The parts of the view that the snippet picker and the Keyboard tab add: the window at the
// pointer, the search box's keys, the dimmed details of the list and the key field.
#include "platform/qt/picker_widgets.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QWindow>
#include <algorithm>

#include "forms/view_rules.h"
#include "picker/hotkey.h"

namespace pastrel {

QPoint position_at_pointer(QPoint pointer, QSize size, QRect area) {
    pixel_rect r = place_at_pointer(pointer.x(), pointer.y(), size.width(), size.height(),
                                    {area.left(), area.top(), area.width(), area.height()});
    return QPoint(r.left, r.top);
}

QPoint position_at_pointer(QSize size) {
    QPoint pointer = QCursor::pos();
    QScreen* s = QGuiApplication::screenAt(pointer);
    // The pointer can lie on no screen at all, in a gap between monitors for instance. With no
    // primary screen either, the window opens at the pointer, unmoved.
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? position_at_pointer(pointer, size, s->availableGeometry()) : pointer;
}

namespace {

// One row of the key table. Both lookups take the first match, so where two keys share a name, as
// Tab and Backtab do, the earlier row decides which key the name turns into.
struct key_name {
    Qt::Key key;
    const char* name;
};

// The keys the settings name, and the symbols Shift gives on them on a US keyboard: a
// field records Ctrl+Shift+1 as Ctrl+Shift+! on some layouts.
const key_name key_names[] = {
    {Qt::Key_Space, "Space"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_PageUp, "PageUp"},
    {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Down, "Down"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Return, "Enter"},
    {Qt::Key_QuoteLeft, "`"},
    {Qt::Key_Minus, "-"},
    {Qt::Key_Equal, "="},
    {Qt::Key_BracketLeft, "["},
    {Qt::Key_BracketRight, "]"},
    {Qt::Key_Backslash, "\\"},
    {Qt::Key_Semicolon, ";"},
    {Qt::Key_Apostrophe, "'"},
    {Qt::Key_Comma, ","},
    {Qt::Key_Period, "."},
    {Qt::Key_Slash, "/"},
    // Read only, never written: their unshifted keys come first above.
    {Qt::Key_Backtab, "Tab"},
    {Qt::Key_Enter, "Enter"},
    {Qt::Key_AsciiTilde, "`"},
    {Qt::Key_Underscore, "-"},
    {Qt::Key_Plus, "="},
    {Qt::Key_BraceLeft, "["},
    {Qt::Key_BraceRight, "]"},
    {Qt::Key_Bar, "\\"},
    {Qt::Key_Colon, ";"},
    {Qt::Key_QuoteDbl, "'"},
    {Qt::Key_Less, ","},
    {Qt::Key_Greater, "."},
    {Qt::Key_Question, "/"},
    {Qt::Key_Exclam, "1"},
    {Qt::Key_At, "2"},
    {Qt::Key_NumberSign, "3"},
    {Qt::Key_Dollar, "4"},
    {Qt::Key_Percent, "5"},
    {Qt::Key_AsciiCircum, "6"},
    {Qt::Key_Ampersand, "7"},
    {Qt::Key_Asterisk, "8"},
    {Qt::Key_ParenLeft, "9"},
    {Qt::Key_ParenRight, "0"},
};

// Letters, digits and function keys are computed from Qt's consecutive key codes, the rest come
// from the table: Key_F5 lies 4 past Key_F1 and gives F5. An empty result means there is no word
// for the key.
std::string name_of_key(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::string(1, static_cast<char>('A' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return "F" + std::to_string(key - Qt::Key_F1 + 1);
    for (const key_name& k : key_names) {
        if (k.key == key)
            return k.name;
    }
    return std::string();
}

// Reverses name_of_key. The one-letter test has to come before the function keys, so that F alone
// is the letter while F12 becomes Key_F1 + 12 - 1. A longer table name must not begin with F,
// since it would be read as a function key and never looked up.
int key_of_name(const std::string& name) {
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return Qt::Key_A + (name[0] - 'A');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return Qt::Key_0 + (name[0] - '0');
    if (name.size() >= 2 && name[0] == 'F')
        return Qt::Key_F1 + std::stoi(name.substr(1)) - 1;
    for (const key_name& k : key_names) {
        if (name == k.name)
            return k.key;
    }
    return 0;
}

}  // namespace

std::string hotkey_of_sequence(const QKeySequence& seq) {
    if (seq.isEmpty())
        return std::string();
    // A sequence can hold up to four combinations; only the first counts.
    QKeyCombination c = seq[0];
    std::string key = name_of_key(c.key());
    if (key.empty())
        return std::string();
    Qt::KeyboardModifiers m = c.keyboardModifiers();
    // For Key_Exclam with Ctrl and Shift the table has given 1 as the key, so the hotkey becomes
    // Ctrl, Shift and 1, the same as from Key_1.
    hotkey h;
    h.ctrl = m.testFlag(Qt::ControlModifier);
    h.alt = m.testFlag(Qt::AltModifier);
    h.shift = m.testFlag(Qt::ShiftModifier);
    h.win = m.testFlag(Qt::MetaModifier);
    h.key = key;
    // The core's own rules decide what is a usable combination.
    std::optional<hotkey> parsed = parse_hotkey(hotkey_text(h));
    return parsed ? hotkey_text(*parsed) : std::string();
}

QKeySequence sequence_of_hotkey(const std::string& text) {
    std::optional<hotkey> h = parse_hotkey(text);
    if (!h)
        return QKeySequence();
    Qt::KeyboardModifiers m;
    if (h->ctrl)
        m |= Qt::ControlModifier;
    if (h->alt)
        m |= Qt::AltModifier;
    if (h->shift)
        m |= Qt::ShiftModifier;
    if (h->win)
        m |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(m, static_cast<Qt::Key>(key_of_name(h->key))));
}

namespace {

// Sits on a box's widget and translates plain navigation keys for on_special_key. The handler's
// answer is returned as the filter's own: on false the widget still gets the key, so Home can go
// on moving the caret. The filter is a child of the widget, and the box must outlive both.
class special_key_filter : public QObject {
  public:
    special_key_filter(text_box& box, QObject* parent) : QObject(parent), box_(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !box_.on_special_key)
            return QObject::eventFilter(watched, event);
        auto* e = static_cast<QKeyEvent*>(event);
        // Arrows and Enter on the keypad carry KeypadModifier, which must not count as a modifier
        // held by the user.
        if (e->modifiers() & ~Qt::KeypadModifier)
            return false;  // Shift+Home and the like stay the box's own
        special_key k;
        switch (e->key()) {
            case Qt::Key_Up:
                k = special_key::up;
                break;
            case Qt::Key_Down:
                k = special_key::down;
                break;
            case Qt::Key_PageUp:
                k = special_key::page_up;
                break;
            case Qt::Key_PageDown:
                k = special_key::page_down;
                break;
            case Qt::Key_Home:
                k = special_key::home;
                break;
            case Qt::Key_End:
                k = special_key::end;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                k = special_key::enter;
                break;
            case Qt::Key_Escape:
                k = special_key::escape;
                break;
            default:
                return false;
        }
        return box_.on_special_key(k);
    }

  private:
    text_box& box_;
};

// The field takes one combination, at the press of its key: a usable one becomes the box's
// text through its setter, any other leaves the box as it was. Backspace, Delete or Space
// alone empties it (no hotkey), as the Windows key field does. Plain Tab and Shift+Tab
// leave the field, as in every other control; on leaving, it shows the box's text again.
class hotkey_field_filter : public QObject {
  public:
    // The filter belongs to the field and goes with it. edit_ is kept apart from the watched
    // object, which may be the line edit inside the field.
    hotkey_field_filter(text_box& box, QKeySequenceEdit* edit)
        : QObject(edit), box_(box), edit_(edit) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // take_key answers true for every press, so QKeySequenceEdit never starts recording by
        // itself.
        if (event->type() == QEvent::KeyPress)
            return take_key(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusOut)
            show_hotkey_text(edit_, box_.text());
        return QObject::eventFilter(watched, event);
    }

  private:
    bool take_key(QKeyEvent* e) {
        int key = e->key();
        Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        if (tab && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            if (QWidget* p = edit_->parentWidget())
                QCoreApplication::sendEvent(p, e);
            return true;
        }
        bool clear = key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Space;
        if (clear && !mods) {
            box_.enter_text(std::string());
            show_hotkey_text(edit_, box_.text());
            return true;
        }
        if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
            key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
            key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0)
            return true;  // the combination is not complete yet
        std::string text =
            hotkey_of_sequence(QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key))));
        if (!text.empty())
            box_.enter_text(text);
        show_hotkey_text(edit_, box_.text());
        return true;
    }

    text_box& box_;
    QKeySequenceEdit* edit_;
};

}  // namespace

void watch_special_keys(text_box& box, QWidget* w) {
    w->installEventFilter(new special_key_filter(box, w));
}

// Qt names some keys its own way ("Ins", "Meta"): the field shows the settings' words.
bool show_hotkey_text(QWidget* w, const std::string& text) {
    auto* edit = qobject_cast<QKeySequenceEdit*>(w);
    if (!edit)
        return false;
    // The text comes from the program, so the change must not be signalled as if the user had made
    // it.
    QSignalBlocker block(edit);
    edit->setKeySequence(sequence_of_hotkey(text));
    // Has to follow setKeySequence, which puts Qt's own wording into the line. Text that is no
    // hotkey leaves the field blank, in step with the empty sequence.
    if (auto* line = edit->findChild<QLineEdit*>())
        line->setText(QString::fromStdString(parse_hotkey(text) ? text : std::string()));
    return true;
}

QWidget* make_hotkey_field(text_box& box, QWidget* parent) {
    auto* edit = new QKeySequenceEdit(parent);
    auto* filter = new hotkey_field_filter(box, edit);
    // The filter sits on the field and on the line edit inside it, so presses and focus changes
    // are handled alike at either. The field starts blank; show_hotkey_text fills it.
    edit->installEventFilter(filter);
    if (auto* line = edit->findChild<QLineEdit*>())
        line->installEventFilter(filter);
    return edit;
}

namespace {

// The row's text as the style draws it, then its detail in the colour of a hint.
class detail_delegate : public QStyledItemDelegate {
  public:
    detail_delegate(list_box& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}
    void paint(QPainter* painter,
               const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const std::vector<std::string>& details = list_.details();
        std::size_t row = static_cast<std::size_t>(index.row());
        // There may be fewer details than rows; a row without one keeps its plain look.
        if (row >= details.size() || details[row].empty())
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        int gap = opt.fontMetrics.horizontalAdvance(QStringLiteral("MM"));
        int caption = opt.fontMetrics.horizontalAdvance(opt.text);
        // Leaves 4 pixels at each side. In a row 300 wide, a caption of 100 and a gap of 20 start
        // the detail at 124 and leave it 172; a caption of 260 leaves 12, no more than the gap,
        // and nothing is drawn.
        QRect r = opt.rect.adjusted(4 + caption + gap, 0, -4, 0);
        if (r.width() <= gap)
            return;
        bool selected = opt.state & QStyle::State_Selected;
        // A selected row has the highlight behind it, so the detail takes the highlight's text
        // colour and is dimmed by transparency instead.
        QColor c = selected ? opt.palette.color(QPalette::HighlightedText)
                            : opt.palette.color(QPalette::PlaceholderText);
        if (selected)
            c.setAlphaF(0.7f);
        QString detail = opt.fontMetrics.elidedText(QString::fromStdString(details[row]),
                                                    Qt::ElideRight, r.width());
        // The painter goes on to serve other rows, so pen and font are put back.
        painter->save();
        painter->setPen(c);
        painter->setFont(opt.font);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, detail);
        painter->restore();
    }

  private:
    list_box& list_;
};

// Calls the form's deactivate when another window, or none of this program's, becomes the active
// one. The event itself still goes on to the window.
class deactivation_filter : public QObject {
  public:
    deactivation_filter(form& f, QWidget* window) : QObject(window), form_(f), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window that hides loses the activation too; only one still shown counts.
        if (watched == window_ && event->type() == QEvent::WindowDeactivate &&
            window_->isVisible() && QApplication::activeWindow() != window_)
            form_.deactivate();
        return QObject::eventFilter(watched, event);
    }

  private:
    form& form_;
    QWidget* window_;
};

// Calls back on the change from not exposed to exposed, not on each Expose event: a first show
// gives a call, a further Expose while visible none, and after a hide the next show gives one
// again. It must be installed on a QWindow, since the watched object is cast to one.
class expose_filter : public QObject {
  public:
    expose_filter(std::function<void()> exposed, QObject* parent)
        : QObject(parent), exposed_(std::move(exposed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            bool now = static_cast<QWindow*>(watched)->isExposed();
            if (now && !was_)
                exposed_();
            was_ = now;
        } else if (event->type() == QEvent::Hide) {
            was_ = false;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> exposed_;
    bool was_ = false;
};

}  // namespace

void draw_row_details(list_box& list, QListWidget* l) {
    // setItemDelegate takes no ownership, so the list widget is made the delegate's parent. The
    // delegate reads the details from the list at each paint, so the list must outlive the widget.
    l->setItemDelegate(new detail_delegate(list, l));
}

void watch_deactivation(form& f, QWidget* window) {
    window->installEventFilter(new deactivation_filter(f, window));
}

// A window deleted while it is shown hides on its way out and loses the activation then.
void stop_watching_deactivation(QWidget* window) {
    for (QObject* child : window->children()) {
        if (dynamic_cast<deactivation_filter*>(child))
            delete child;
    }
}

void when_exposed(QWidget* window, std::function<void()> exposed) {
    // Expose events go to the QWindow and not to the widget, and winId brings that QWindow into
    // being even before the first show. The filter belongs to the handle and ends with it.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(new expose_filter(std::move(exposed), handle));
}

}  // namespace pastrel
