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
#include "platform/qt/form_window.h"
#include "platform/qt/qt_platform.h"

namespace pastrel {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

QString qt_file_filter(const std::string& filter) {
    QStringList parts = q(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already names its patterns gets them once.
        if (desc.endsWith(QLatin1Char(')')) && desc.contains(QLatin1Char('(')))
            desc = desc.left(desc.lastIndexOf(QLatin1Char('('))).trimmed();
        out << desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

void qt_platform::attach_form(form& f) {
    if (views_.count(&f))
        return;
    auto view = std::make_unique<form_window>(f, QIcon());
    view->icon_source = [this] { return window_icon(); };
    if (desktop_.available() && QGuiApplication::platformName() == QLatin1String("xcb"))
        view->on_native_window = [this](std::uintptr_t w) { desktop_.skip_taskbar(w); };
    if (f.at_pointer)
        activate_when_shown(*view);
    views_[&f] = std::move(view);
}

form_window* qt_platform::view_of(const form& f) {
    auto it = views_.find(&f);
    return it == views_.end() ? nullptr : it->second.get();
}

void qt_platform::run_modal(form& f) {
    attach_form(f);
    form_window& view = *views_[&f];
    QEventLoop loop;
    view.set_modal(true);
    view.on_hidden = [&loop] { loop.exit(0); };
    f.set_visible(true);
    if (f.visible())
        loop.exec();
    view.on_hidden = nullptr;
    view.set_modal(false);
    raise_kept_error();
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
    QRect area = screen->geometry();
    bool leftwards = pointer.x() - area.left() > area.right() - pointer.x();
    bool upwards = pointer.y() - area.top() > area.bottom() - pointer.y();
    int x = leftwards ? pointer.x() - menu.width() : pointer.x() + 1;
    int y = upwards ? pointer.y() - menu.height() : pointer.y() + 1;
    // A menu larger than the room on its side stays on the screen.
    x = std::max(area.left(), std::min(x, area.right() + 1 - menu.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - menu.height()));
    return QPoint(x, y);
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

menu_entry* qt_platform::popup_menu(const std::vector<menu_entry*>& entries) {
    QMenu menu;
    menu.installEventFilter(new early_click_filter(&menu));
    std::map<QAction*, menu_entry*> chosen_by;
    for (menu_entry* e : entries) {
        if (!e->visible())
            continue;
        if (e->is_separator()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(q(mnemonic_text(*e)));
        a->setEnabled(e->enabled());
        if (e->is_default) {
            QFont bold = a->font();
            bold.setBold(true);
            a->setFont(bold);
            menu.setDefaultAction(a);
        }
        chosen_by[a] = e;
    }
    QAction* a = menu.exec(popup_position(QCursor::pos(), menu.sizeHint()));
    auto it = chosen_by.find(a);
    return it == chosen_by.end() ? nullptr : it->second;
}

void qt_platform::tray(const tray_request& request) {
    if (!tray_) {
        tray_ = new QSystemTrayIcon(this);
        // No context menu on the icon: the program opens its own popup on either button.
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    int code = 0;
                    switch (reason) {
                        case QSystemTrayIcon::Trigger:
                            code = 513;
                            break;
                        case QSystemTrayIcon::Context:
                            code = 516;
                            break;
                        case QSystemTrayIcon::DoubleClick:
                            code = 515;
                            break;
                        case QSystemTrayIcon::MiddleClick:
                            code = 519;
                            break;
                        default:
                            return;
                    }
                    // Handled after the click's own event, so the popup's loop does not
                    // run inside the tray icon's mouse handler.
                    QMetaObject::invokeMethod(
                        this,
                        [this, code] {
                            // For the end-to-end test of the error barrier only: a click
                            // on the icon raises the run-time error named here.
                            if (const char* n = std::getenv("PASTREL_TEST_TRAY_ERROR"))
                                raise(std::atoi(n));
                            if (on_tray_message)
                                on_tray_message(code);
                        },
                        Qt::QueuedConnection);
                });
    }
    switch (request.op) {
        case tray_op::add:
        case tray_op::modify: {
            if (request.op == tray_op::add || request.picture != tray_picture_ ||
                tray_->icon().isNull()) {
                tray_->setIcon(tray_picture_icon(request.picture));
                tray_picture_ = request.picture;
            }
            QString tip = q(request.tip);
            if (tray_->toolTip() != tip)
                tray_->setToolTip(tip);
            if (request.op == tray_op::add && tray_->isVisible())
                tray_->hide();  // added again after the tray host restarted
            tray_->show();
            break;
        }
        case tray_op::remove:
            tray_->hide();
            break;
    }
}

int qt_platform::message_box(const std::string& prompt, int buttons, const std::string& title) {
    window_icon();
    QMessageBox box;
    box.setWindowTitle(title.empty() ? QStringLiteral("Varnock Pastrel 2.0") : q(title));
    box.setText(q(prompt));
    switch (buttons & 0x70) {
        case 16:
            box.setIcon(QMessageBox::Critical);
            break;
        case 32:
            box.setIcon(QMessageBox::Question);
            break;
        case 48:
            box.setIcon(QMessageBox::Warning);
            break;
        case 64:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    // The buttons of each code, left to right, with the number each answers.
    static const std::vector<std::pair<QMessageBox::StandardButton, int>> sets[] = {
        {{QMessageBox::Ok, 1}},
        {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}},
        {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}},
        {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}},
        {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}},
        {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}},
    };
    int set = buttons & 7;
    if (set > 5)
        set = 0;
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const auto& [std_button, answer] : sets[set])
        made.push_back({box.addButton(std_button), answer});
    std::size_t def = (buttons & 512) ? 2 : (buttons & 256) ? 1 : 0;
    if (def >= made.size())
        def = 0;
    box.setDefaultButton(static_cast<QPushButton*>(made[def].first));
    box.exec();
    raise_kept_error();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [b, answer] : made) {
        if (b == clicked)
            return answer;
    }
    // Closed without a button: the answer of Cancel or No, as Escape gives.
    return set == 0 ? 1 : made.back().second;
}

std::string qt_platform::open_file_dialog(const std::string& filter, const std::string& title) {
    window_icon();
    QString path =
        QFileDialog::getOpenFileName(nullptr, q(title), QString(), qt_file_filter(filter));
    raise_kept_error();
    return path.toStdString();
}

window_handle qt_platform::start_program(const std::string& path, int style) {
    window_handle w = start_and_wait(path);
    // Style 3 is maximised with the focus; the focus is the caller's to give.
    if (w && style == 3)
        desktop_.maximise(w.id);
    return w;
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

}  // namespace pastrel
