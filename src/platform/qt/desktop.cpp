// The global hotkey of the Linux program: a key grab on the X server, heard on a connection
// of its own, and the picker it opens brought to the front.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeySequenceEdit>
#include <QSocketNotifier>

#include "platform/qt/form_window.h"
#include "platform/qt/picker_widgets.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wl_keyboard.h"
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

// Without an X server to listen on (the program drawn by the Wayland platform) no grab is
// made, and no other program is said to hold the key: the desktop's own key binding starts
// the picker there.
bool qt_desktop::set_hotkey(const std::optional<hotkey>& key) {
    if (!p_.hotkey_)
        return true;
    return p_.hotkey_->set(key);
}

// A Wayland session: the X server (Xwayland) sees only its own windows, so the compositor is
// asked about the others. Only the compositor's socket is read; no input device is.
void qt_platform::watch_wayland() {
    wl_ = std::make_unique<wl_session>();
    if (!wl_->connected()) {
        wl_.reset();
        return;
    }
    wl_notifier_ = new QSocketNotifier(wl_->fd(), QSocketNotifier::Read, this);
    connect(wl_notifier_, &QSocketNotifier::activated, this, [this] {
        if (wl_ && !wl_->dispatch())
            wl_notifier_->setEnabled(false);  // the compositor has gone
    });
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                if (wl_)
                    wl_->flush();
            });
    wl_clip_ = std::make_unique<wl_clipboard>(*wl_);
    if (wl_clip_->available())
        wl_clip_->on_changed = [this] { report_clipboard_change(); };
    else
        wl_clip_.reset();
    if (wl_toplevels* list = wl_->toplevels()) {
        list->on_front_changed = [this] {
            if (desktop_role_.on_foreground_changed)
                desktop_role_.on_foreground_changed();
        };
    }
}

// No X11 window is in front (Xwayland says none is active) while the compositor knows
// of one.
bool qt_platform::native_front() {
    return wl_ && wl_->toplevels() && wl_->toplevels()->front() && !desktop_.active_window_set();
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

// In a Wayland session with no X11 window active, the native window in front; with none
// there either (or a compositor that does not tell), the desktop: nothing can be typed into
// then, and the delivery says so.
window_handle qt_desktop::foreground_window() {
    window_handle w = p_.desktop_.active_window();
    if (!p_.wl_ || w)
        return w;
    if (p_.native_front())
        return window_handle{p_.wl_->toplevels()->front()};
    return p_.desktop_.tracks_active_window() ? p_.desktop_.root_window() : w;
}

bool qt_desktop::is_desktop(window_handle w) {
    if (wl_toplevels::is_native(w.id))
        return false;
    return p_.desktop_.is_desktop(w);
}

bool qt_desktop::is_shell_or_own(window_handle w) {
    if (wl_toplevels::is_native(w.id))
        return p_.wl_ && p_.wl_->toplevels() &&
               p_.wl_->toplevels()->app_id(w.id) ==
                   QGuiApplication::desktopFileName().toStdString();
    return p_.desktop_.is_shell_or_own(w, p_.own_windows());
}

bool qt_desktop::bring_to_front(window_handle w) {
    if (!wl_toplevels::is_native(w.id))
        return p_.desktop_.bring_to_front(w);
    wl_toplevels* list = p_.wl_ ? p_.wl_->toplevels() : nullptr;
    if (!list || !list->exists(w.id))
        return false;
    if (list->front() == w.id && p_.native_front())
        return true;
    list->activate(w.id, p_.wl_->seat());
    return p_.wl_->wait_until([&] { return list->front() == w.id; }, 500);
}

bool qt_desktop::window_exists(window_handle w) {
    if (wl_toplevels::is_native(w.id))
        return p_.wl_ && p_.wl_->toplevels() && p_.wl_->toplevels()->exists(w.id);
    return p_.desktop_.window_exists(w);
}

bool qt_desktop::send_keys(const std::vector<key_action>& keys) {
    // A native window takes the keys from the compositor's virtual keyboard.
    if (p_.native_front() && p_.wl_->keyboard_manager())
        return type_keys_wl(*p_.wl_, keys);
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
