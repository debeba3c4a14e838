// The global hotkey of the Linux program: a key grab on the X server, heard on a connection
// of its own, and the picker it opens brought to the front.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeySequenceEdit>
#include <QSocketNotifier>

#include "platform/qt/form_window.h"
#include "platform/qt/picker_widgets.h"
#include "platform/qt/qt_platform.h"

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
                if (on_hotkey)
                    on_hotkey();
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

bool qt_platform::set_hotkey(const std::optional<hotkey>& key) {
    if (!hotkey_)
        return !key;  // no X server to listen on
    return hotkey_->set(key);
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

}  // namespace pastrel
