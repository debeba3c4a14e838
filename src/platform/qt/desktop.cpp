// The global hotkey of the Linux program: a key grab on the X server, heard on a connection
// of its own, and the picker it opens brought to the front.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeySequenceEdit>
#include <QSocketNotifier>

#include "platform/qt/form_window.h"
#include "platform/qt/picker_widgets.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_keys.h"
#include "platform/qt/x11_watch.h"

namespace pastrel {

void qt_platform::watch_hotkey() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    hotkey_ = std::make_unique<x11_hotkey>();
    if (!hotkey_->available()) {
        hotkey_.reset();
        return;
    }
    // Xlib's callback only notes the press; the program hears of it from the event loop.
    hotkey_->on_pressed = [this](unsigned long) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (desktop_role_.on_hotkey)
                    desktop_role_.on_hotkey();
            },
            Qt::QueuedConnection);
    };
    hotkey_notifier_ = new QSocketNotifier(hotkey_->fd(), QSocketNotifier::Read, this);
    connect(hotkey_notifier_, &QSocketNotifier::activated, this,
            [this] { hotkey_->process_events(); });
    // A request's reply may bring a press into Xlib's queue: read it before sleeping.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                if (hotkey_)
                    hotkey_->process_events();
            });
    // While a key field records a combination, the grab would take the very keys pressed.
    connect(app_.get(), &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        bool recording = now && (qobject_cast<QKeySequenceEdit*>(now) ||
                                 qobject_cast<QKeySequenceEdit*>(now->parentWidget()));
        if (hotkey_)
            hotkey_->pause(recording);
    });
}

bool qt_desktop::set_hotkey(const std::optional<hotkey>& key) {
    if (!p_.hotkey_)
        return !key;  // no X server to listen on
    return p_.hotkey_->set(key);
}

// Qt asks for the activation itself, as an application; a window manager may refuse that
// to a program in the background. Once the window is on the screen and still not active,
// it is asked again in the user's name.
void qt_platform::activate_when_shown(form_window& view) {
    if (!hotkey_)
        return;
    auto first = view.on_native_window;
    view.on_native_window = [this, first, &view, watched = false](std::uintptr_t w) mutable {
        if (first)
            first(w);
        if (watched)
            return;
        watched = true;
        QWidget* window = &view.window();
        when_exposed(window, [this, window] {
            if (!window->isActiveWindow())
                hotkey_->activate(static_cast<std::uintptr_t>(window->winId()),
                                  desktop_.tracks_active_window());
        });
    };
}

window_handle qt_desktop::foreground_window() {
    return p_.desktop_.active_window();
}

bool qt_desktop::is_desktop(window_handle w) {
    return p_.desktop_.is_desktop(w);
}

bool qt_desktop::is_shell_or_own(window_handle w) {
    return p_.desktop_.is_shell_or_own(w, p_.own_windows());
}

bool qt_desktop::bring_to_front(window_handle w) {
    return p_.desktop_.bring_to_front(w);
}

bool qt_desktop::window_exists(window_handle w) {
    return p_.desktop_.window_exists(w);
}

bool qt_desktop::send_keys(const std::vector<key_action>& keys) {
    if (!p_.desktop_.available())
        return false;
    // The watcher leaves out the keys typed between the two marks.
    const bool marked = p_.watch_ && p_.typing_marker_;
    if (marked)
        mark_own_typing_x11(p_.desktop_.display(), p_.typing_marker_, true);
    bool ok = type_keys_x11(p_.desktop_.display(), keys);
    if (marked)
        mark_own_typing_x11(p_.desktop_.display(), p_.typing_marker_, false);
    p_.release_spare_keys();
    return ok;
}

window_handle qt_desktop::start_program(const std::string& path, show_mode mode) {
    window_handle w = p_.start_and_wait(path);
    if (w && mode == show_mode::maximised)
        p_.desktop_.maximise(w.id);
    return w;
}

}  // namespace pastrel
