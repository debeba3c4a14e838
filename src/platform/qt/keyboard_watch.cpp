// The keyboard watcher for abbreviations on X11: raw key events heard on a connection of
// its own while it is on (x11_watch.cpp), read from the event loop.
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QSocketNotifier>

#include "platform/qt/atspi_focus.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_watch.h"

namespace pastrel {

// A key reported may lead to a nested event loop (a message box) in which the watcher is
// switched off: the connection is closed at once, and the watcher and its notifier go only
// once the call that reads them has returned.
bool qt_keyboard_watch::watch(bool on) {
    if (!on) {
        if (p_.watch_notifier_) {
            p_.watch_notifier_->setEnabled(false);
            p_.watch_notifier_->deleteLater();
            p_.watch_notifier_ = nullptr;
        }
        if (p_.watch_)
            p_.watch_->close();  // deselects everything and closes the connection
        p_.watch_.reset();
        return true;
    }
    if (p_.watch_)
        return true;
    if (!p_.desktop_.available() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    if (!p_.typing_marker_)
        p_.typing_marker_ = make_typing_marker_x11(p_.desktop_.display());
    auto watch = std::make_shared<x11_watch>(p_.typing_marker_);
    if (!watch->available())
        return false;
    watch->on_key = [this](const raw_key& key) {
        if (p_.keyboard_role_.on_typed)
            p_.keyboard_role_.on_typed(key);
    };
    p_.watch_ = std::move(watch);
    p_.watch_notifier_ = new QSocketNotifier(p_.watch_->fd(), QSocketNotifier::Read, &p_);
    QObject::connect(p_.watch_notifier_, &QSocketNotifier::activated, &p_, [this] {
        if (std::shared_ptr<x11_watch> w = p_.watch_)
            w->process_events();
    });
    if (!p_.watch_idle_hooked_) {
        p_.watch_idle_hooked_ = true;
        // A request's reply may bring events into Xlib's queue, where the socket notifier
        // does not see them: they are read before the loop sleeps.
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &p_, [this] {
                             if (std::shared_ptr<x11_watch> w = p_.watch_)
                                 w->process_events(false);
                         });
    }
    return true;
}

// X11 itself does not tell what a window's focused control is; the accessibility bus does,
// while it runs. Asked only before an expansion, never for each key, and for a fifth of a
// second at most, so that a program hanging on the bus never holds up the typing.
bool qt_keyboard_watch::focus_is_password() {
    if (!p_.desktop_.available())
        return false;
    window_handle front = p_.desktop_.active_window();
    pid_t pid = front ? p_.desktop_.window_pid(front.id) : 0;
    if (pid <= 0)
        return false;
    if (!p_.atspi_)
        p_.atspi_ = std::make_unique<atspi_focus>();
    return p_.atspi_->is_password(pid, 200);
}

std::vector<std::string> qt_keyboard_watch::program_names(window_handle w) {
    if (!p_.desktop_.available())
        return {};
    return window_class_names_x11(p_.desktop_.display(), w.id);
}

}  // namespace pastrel
