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
bool qt_platform::watch_keyboard(bool on) {
    if (!on) {
        if (watch_notifier_) {
            watch_notifier_->setEnabled(false);
            watch_notifier_->deleteLater();
            watch_notifier_ = nullptr;
        }
        if (watch_)
            watch_->close();  // deselects everything and closes the connection
        watch_.reset();
        return true;
    }
    if (watch_)
        return true;
    if (!desktop_.available() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    if (!typing_marker_)
        typing_marker_ = make_typing_marker_x11(desktop_.display());
    auto watch = std::make_shared<x11_watch>(typing_marker_);
    if (!watch->available())
        return false;
    watch->on_key = [this](const typed_key& key) {
        if (on_typed)
            on_typed(key);
    };
    watch_ = std::move(watch);
    watch_notifier_ = new QSocketNotifier(watch_->fd(), QSocketNotifier::Read, this);
    connect(watch_notifier_, &QSocketNotifier::activated, this, [this] {
        if (std::shared_ptr<x11_watch> w = watch_)
            w->process_events();
    });
    if (!watch_idle_hooked_) {
        watch_idle_hooked_ = true;
        // A request's reply may bring events into Xlib's queue, where the socket notifier
        // does not see them: they are read before the loop sleeps.
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] {
                    if (std::shared_ptr<x11_watch> w = watch_)
                        w->process_events(false);
                });
    }
    return true;
}

// X11 itself does not tell what a window's focused control is; the accessibility bus does,
// while it runs. Asked only before an expansion, never for each key, and for a fifth of a
// second at most, so that a program hanging on the bus never holds up the typing.
bool qt_platform::focus_is_password() {
    if (!desktop_.available())
        return false;
    window_handle front = desktop_.active_window();
    pid_t pid = front ? desktop_.window_pid(front.id) : 0;
    if (pid <= 0)
        return false;
    if (!atspi_)
        atspi_ = std::make_unique<atspi_focus>();
    return atspi_->is_password(pid, 200);
}

std::vector<std::string> qt_platform::window_program_names(window_handle w) {
    if (!desktop_.available())
        return {};
    return window_class_names_x11(desktop_.display(), w.id);
}

}  // namespace pastrel
