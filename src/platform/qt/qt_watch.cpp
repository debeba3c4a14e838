// The keyboard watcher for abbreviations on X11: raw key events heard on a connection of
// its own while it is on (x11_watch.cpp), read from the event loop.
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QSocketNotifier>

#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_watch.h"

namespace pastrel {

bool qt_platform::watch_keyboard(bool on) {
    if (!on) {
        delete watch_notifier_;
        watch_notifier_ = nullptr;
        watch_.reset();  // deselects everything and closes the connection
        return true;
    }
    if (watch_)
        return true;
    if (!desktop_.available() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    if (!typing_marker_)
        typing_marker_ = make_typing_marker_x11(desktop_.display());
    auto watch = std::make_unique<x11_watch>(typing_marker_);
    if (!watch->available())
        return false;
    watch->on_key = [this](const typed_key& key) {
        if (on_typed)
            on_typed(key);
    };
    watch_ = std::move(watch);
    watch_notifier_ = new QSocketNotifier(watch_->fd(), QSocketNotifier::Read, this);
    connect(watch_notifier_, &QSocketNotifier::activated, this, [this] {
        if (watch_)
            watch_->process_events();
    });
    if (!watch_idle_hooked_) {
        watch_idle_hooked_ = true;
        // A request's reply may bring events into Xlib's queue: read them before sleeping.
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] {
                    if (watch_)
                        watch_->process_events();
                });
    }
    return true;
}

// A password field inside another program's window cannot be seen from outside on X11.
bool qt_platform::focus_is_password() {
    return false;
}

std::vector<std::string> qt_platform::window_program_names(window_handle w) {
    if (!desktop_.available())
        return {};
    return window_class_names_x11(desktop_.display(), w.id);
}

}  // namespace pastrel
