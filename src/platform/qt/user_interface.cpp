// The windows, the tray icon, the popup menu and the dialogs of the Linux program.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "forms/control.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/view_rules.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_platform.h"

namespace pastrel {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

QString qt_file_filter(const std::vector<file_filter>& filters) {
    QStringList out;
    for (const file_filter& f : filters) {
        QString desc = q(f.description);
        QStringList list;
        for (const std::string& p : f.patterns)
            list << q(p);
        QString patterns = list.join(QLatin1Char(' '));
        // A description that already names its patterns gets them once.
        if (desc.endsWith(QLatin1Char(')')) && desc.contains(QLatin1Char('(')))
            desc = desc.left(desc.lastIndexOf(QLatin1Char('('))).trimmed();
        out << desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

void qt_user_interface::attach_form(form& f) {
    if (p_.views_.count(&f))
        return;
    auto view = std::make_unique<form_window>(f, QIcon());
    view->icon_source = [this] { return p_.window_icon(); };
    if (p_.desktop_.available() && QGuiApplication::platformName() == QLatin1String("xcb"))
        view->on_native_window = [this](std::uintptr_t w) { p_.desktop_.skip_taskbar(w); };
    if (f.at_pointer)
        p_.activate_when_shown(*view);
    p_.views_[&f] = std::move(view);
}

form_window* qt_platform::view_of(const form& f) {
    auto it = views_.find(&f);
    return it == views_.end() ? nullptr : it->second.get();
}

void qt_user_interface::run_modal(form& f) {
    attach_form(f);
    form_window& view = *p_.views_[&f];
    QEventLoop loop;
    view.set_modal(true);
    view.on_hidden = [&loop] { loop.exit(0); };
    f.set_visible(true);
    if (f.visible())
        loop.exec();
    view.on_hidden = nullptr;
    view.set_modal(false);
    p_.raise_kept_error();
}

// The menu opens from the pointer towards the middle of the screen, with its nearest
// corner beside the pointer and no entry under it: the second click of a double click on
// the tray icon then lands outside the menu and chooses nothing.
QPoint popup_position(QPoint pointer, QSize menu) {
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return pointer;
    QRect g = screen->geometry();
    pixel_rect r = place_popup(pointer.x(), pointer.y(), menu.width(), menu.height(),
                               {g.left(), g.top(), g.width(), g.height()});
    return QPoint(r.left, r.top);
}

namespace {

// Takes no click that began before the menu showed: the release of a button already held
// then (the click that opened the menu, the first click of a double click) chooses nothing.
// The second click of the double click that opened the menu, at the same spot, leaves it
// open instead of closing it.
class early_click_filter : public QObject {
  public:
    explicit early_click_filter(QMenu* menu) : QObject(menu), menu_(menu) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                held_ = QGuiApplication::mouseButtons();
                shown_at_ = QCursor::pos();
                shown_.start();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                auto* m = static_cast<QMouseEvent*>(event);
                QPoint at = m->globalPosition().toPoint();
                bool outside = !menu_->geometry().contains(at);
                if (outside && shown_.isValid() &&
                    shown_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                    (at - shown_at_).manhattanLength() <=
                        QGuiApplication::styleHints()->mouseDoubleClickDistance()) {
                    held_ |= m->button();
                    return true;
                }
                held_ &= ~m->button();
                break;
            }
            case QEvent::MouseButtonRelease: {
                Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
                if (held_ & b) {
                    held_ &= ~b;
                    return true;
                }
                break;
            }
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QMenu* menu_;
    Qt::MouseButtons held_;
    QPoint shown_at_;
    QElapsedTimer shown_;
};

}  // namespace

namespace {

bool same_kind(const popup_item& a, const popup_item& b) {
    return a.separator == b.separator && a.bold == b.bold && a.enabled == b.enabled;
}

bool same_entry(const popup_item& a, const popup_item& b) {
    return same_kind(a, b) && a.text == b.text;
}

}  // namespace

QAction* qt_platform::make_popup_action(const popup_item& item) {
    auto* a = new QAction(popup_.get());
    if (item.separator) {
        a->setSeparator(true);
        return a;
    }
    a->setText(q(item.text));
    a->setEnabled(item.enabled);
    if (item.bold) {
        QFont bold = a->font();
        bold.setBold(true);
        a->setFont(bold);
    }
    return a;
}

// The menu and its actions are kept between opens, and brought to the new entries by the
// rows that differ: the entries before and after them stay as they are, a row whose kind
// stayed gets its new text, and rows added or removed are put in or taken out at their
// place. Qt lays out every row again after any change, when the menu is next sized or shown.
void qt_platform::update_popup(const std::vector<popup_item>& items) {
    if (!popup_) {
        popup_ = std::make_unique<QMenu>();
        popup_->installEventFilter(new early_click_filter(popup_.get()));
        popup_items_.clear();
        popup_actions_.clear();
    }
    const std::vector<popup_item>& old = popup_items_;
    std::size_t head = 0;
    while (head < old.size() && head < items.size() && same_entry(old[head], items[head]))
        ++head;
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < items.size() - head &&
           same_entry(old[old.size() - 1 - tail], items[items.size() - 1 - tail]))
        ++tail;
    std::size_t old_end = old.size() - tail;
    std::size_t new_end = items.size() - tail;
    std::vector<QAction*> actions(popup_actions_.begin(), popup_actions_.begin() + head);
    std::size_t o = head, n = head;
    for (; o < old_end && n < new_end && same_kind(old[o], items[n]); ++o, ++n) {
        popup_actions_[o]->setText(q(items[n].text));
        actions.push_back(popup_actions_[o]);
    }
    for (; o < old_end; ++o) {
        if (popup_->defaultAction() == popup_actions_[o])
            popup_->setDefaultAction(nullptr);
        delete popup_actions_[o];
    }
    QAction* before = old_end < popup_actions_.size() ? popup_actions_[old_end] : nullptr;
    for (; n < new_end; ++n) {
        QAction* a = make_popup_action(items[n]);
        popup_->insertAction(before, a);
        actions.push_back(a);
    }
    actions.insert(actions.end(), popup_actions_.begin() + static_cast<std::ptrdiff_t>(old_end),
                   popup_actions_.end());
    popup_actions_ = std::move(actions);
    popup_items_ = items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].bold && popup_->defaultAction() != popup_actions_[i])
            popup_->setDefaultAction(popup_actions_[i]);
    }
}

// Laid out now, so that a click finds the rows measured and only shows them.
void qt_user_interface::prepare_popup(const std::vector<popup_item>& items) {
    p_.update_popup(items);
    p_.popup_->ensurePolished();
    p_.popup_->sizeHint();
}

int qt_user_interface::popup_menu(const std::vector<popup_item>& items) {
    p_.update_popup(items);
    QAction* chosen = p_.popup_->exec(popup_position(QCursor::pos(), p_.popup_->sizeHint()));
    for (std::size_t i = 0; chosen && i < p_.popup_actions_.size(); ++i) {
        if (p_.popup_actions_[i] == chosen && !p_.popup_items_[i].separator)
            return static_cast<int>(i);
    }
    return -1;
}

// Qt keeps the icon whether or not a tray host is there, and docks it as soon as one is:
// every request is taken.
bool qt_user_interface::tray(const tray_request& request) {
    if (!p_.tray_) {
        p_.tray_ = new QSystemTrayIcon(&p_);
        // No context menu on the icon: the program opens its own popup on either button.
        QObject::connect(p_.tray_, &QSystemTrayIcon::activated, &p_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             tray_click click = tray_click::left_down;
                             switch (reason) {
                                 case QSystemTrayIcon::Trigger:
                                     click = tray_click::left_down;
                                     break;
                                 case QSystemTrayIcon::Context:
                                     click = tray_click::right_down;
                                     break;
                                 case QSystemTrayIcon::DoubleClick:
                                     click = tray_click::left_double;
                                     break;
                                 default:
                                     return;
                             }
                             // Handled after the click's own event, so the popup's loop does not
                             // run inside the tray icon's mouse handler.
                             QMetaObject::invokeMethod(
                                 &p_,
                                 [this, click] {
                                     // For the end-to-end test of the error barrier only: a click
                                     // on the icon raises the run-time error named here.
                                     if (const char* n = std::getenv("PASTREL_TEST_TRAY_ERROR"))
                                         raise(std::atoi(n));
                                     if (p_.ui_role_.on_tray_click)
                                         p_.ui_role_.on_tray_click(click);
                                 },
                                 Qt::QueuedConnection);
                         });
    }
    switch (request.op) {
        case tray_op::add:
        case tray_op::modify: {
            if (request.op == tray_op::add || request.picture != p_.tray_picture_ ||
                p_.tray_->icon().isNull()) {
                p_.tray_->setIcon(p_.tray_picture_icon(request.picture));
                p_.tray_picture_ = request.picture;
            }
            QString tip = q(request.tip);
            if (p_.tray_->toolTip() != tip)
                p_.tray_->setToolTip(tip);
            if (request.op == tray_op::add && p_.tray_->isVisible())
                p_.tray_->hide();  // added again after the tray host restarted
            p_.tray_->show();
            break;
        }
        case tray_op::remove:
            p_.tray_->hide();
            break;
    }
    return true;
}

namespace {

QMessageBox::StandardButton button_for(box_answer answer) {
    switch (answer) {
        case box_answer::ok:
            return QMessageBox::Ok;
        case box_answer::cancel:
            return QMessageBox::Cancel;
        case box_answer::abort:
            return QMessageBox::Abort;
        case box_answer::retry:
            return QMessageBox::Retry;
        case box_answer::ignore:
            return QMessageBox::Ignore;
        case box_answer::yes:
            return QMessageBox::Yes;
        case box_answer::no:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

// Qt shows the desktop's notification where a notification service runs, and its own
// balloon beside the icon otherwise; either goes away by itself and takes no focus.
bool qt_user_interface::notify(const std::string& title, const std::string& message) {
    if (!p_.tray_ || !p_.tray_->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable() ||
        !QSystemTrayIcon::supportsMessages())
        return false;
    p_.tray_->showMessage(q(title), q(message), QSystemTrayIcon::Warning, 15000);
    return true;
}

box_answer qt_user_interface::message_box(const box_request& request) {
    p_.window_icon();
    QMessageBox box;
    box.setWindowTitle(q(request.title));
    box.setText(q(request.prompt));
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Critical,
                                              QMessageBox::Question, QMessageBox::Warning,
                                              QMessageBox::Information};
    box.setIcon(icons[static_cast<int>(request.icon)]);
    std::vector<std::pair<QAbstractButton*, box_answer>> made;
    for (box_answer answer : box_answers(request.buttons))
        made.push_back({box.addButton(button_for(answer)), answer});
    std::size_t def = static_cast<std::size_t>(request.default_button);
    if (def >= made.size())
        def = 0;
    box.setDefaultButton(static_cast<QPushButton*>(made[def].first));
    box.exec();
    p_.raise_kept_error();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [b, answer] : made) {
        if (b == clicked)
            return answer;
    }
    // Closed without a button: the answer of Cancel or No, as Escape gives.
    return made.back().second;
}

std::string qt_user_interface::open_file_dialog(const std::vector<file_filter>& filters,
                                                const std::string& title) {
    p_.window_icon();
    QString path =
        QFileDialog::getOpenFileName(nullptr, q(title), QString(), qt_file_filter(filters));
    p_.raise_kept_error();
    return path.toStdString();
}

std::string qt_user_interface::save_file_dialog(const std::vector<file_filter>& filters,
                                                const std::string& title,
                                                const std::string& file_name) {
    p_.window_icon();
    QString path =
        QFileDialog::getSaveFileName(nullptr, q(title), q(file_name), qt_file_filter(filters));
    p_.raise_kept_error();
    return path.toStdString();
}

window_handle qt_platform::start_and_wait(const std::string& path) {
    QString program = q(path);
    QStringList args;
    if (!QFileInfo(program).isExecutable()) {
        args = QProcess::splitCommand(program);
        if (args.isEmpty())
            return {};
        program = args.takeFirst();
    }
    std::set<std::uintptr_t> before;
    for (std::uintptr_t w : desktop_.top_level_windows())
        before.insert(w);
    qint64 pid = 0;
    if (!QProcess::startDetached(program, args, QString(), &pid))
        return {};
    if (!desktop_.available())
        return {};
    // Wait for the program's window: one that carries its process id, or failing that
    // (an editor that hands the file to an instance already running) a new window.
    QElapsedTimer clock;
    clock.start();
    std::uintptr_t newcomer = 0;
    while (clock.elapsed() < 5000) {
        for (std::uintptr_t w : desktop_.top_level_windows()) {
            if (desktop_.window_pid(w) == static_cast<pid_t>(pid))
                return window_handle{w};
            if (!before.count(w) && !newcomer && clock.elapsed() > 1500)
                newcomer = w;
        }
        if (newcomer)
            return window_handle{newcomer};
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        raise_kept_error();
        QThread::msleep(20);
    }
    return {};
}

screen_metrics qt_user_interface::screen() {
    screen_metrics m;
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return m;
    double dpi_x = std::max(1.0, s->logicalDotsPerInchX());
    double dpi_y = std::max(1.0, s->logicalDotsPerInchY());
    m.twips_per_pixel_x = std::max(1, static_cast<int>(std::lround(1440.0 / dpi_x)));
    m.twips_per_pixel_y = std::max(1, static_cast<int>(std::lround(1440.0 / dpi_y)));
    m.width_twips = s->geometry().width() * m.twips_per_pixel_x;
    m.height_twips = s->geometry().height() * m.twips_per_pixel_y;
    return m;
}

}  // namespace pastrel
