#include "platform/qt/qt_platform.h"

#include <dlfcn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "platform/qt/atspi_focus.h"
#include "platform/qt/form_window.h"
#include "platform/qt/inotify_events.h"
#include "platform/qt/x11_keys.h"
#include "platform/qt/x11_spare_keys.h"
#include "platform/qt/x11_watch.h"

namespace pastrel {

namespace {

// Marks the clipboard content that this program put there itself.
const char* const own_mime = "application/x-pastrel-delivery";
// Password managers (KeePassXC, KDE's own) set this with the value "secret".
const char* const secret_mime = "x-kde-passwordManagerHint";

// Qt decodes every picture it is given at once, so each icon is made only when it is
// first needed: the start of the program waits for nothing but the tray's small sizes.
QIcon load_icon(const char* which, std::initializer_list<int> sizes) {
    QIcon icon;
    for (int size : sizes)
        icon.addFile(QStringLiteral(":/icons/pastrel-%1-%2.png").arg(which).arg(size),
                     QSize(size, size));
    return icon;
}

// Every event, timer, queued call and slot of the program passes here: an error that no
// handler took is kept for the platform instead of unwinding through Qt's event loop.
class guarded_application : public QApplication {
  public:
    guarded_application(int& argc, char** argv, qt_platform& plat)
        : QApplication(argc, argv), plat_(plat) {}
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            plat_.keep_error(std::current_exception());
            return false;
        }
    }

  private:
    qt_platform& plat_;
};

}  // namespace

qt_platform::qt_platform(int& argc, char** argv) : argc_(argc) {
    app_ = std::make_unique<guarded_application>(argc_, argv, *this);
    app_->setQuitOnLastWindowClosed(false);
    app_->setApplicationName(QStringLiteral("pastrel"));
    watch_wayland();
    watch_clipboard();
    watch_desktop();
    watch_hotkey();
    watch_end_signals();
}

void qt_platform::keep_error(std::exception_ptr e) {
    if (!pending_error_)
        pending_error_ = e;
    // Leaves the modal boxes and popups too; each one raises the error again in its caller.
    QCoreApplication::exit(1);
}

void qt_platform::raise_kept_error() {
    if (pending_error_)
        std::rethrow_exception(pending_error_);
}

// Another program's clipboard is read on a thread of its own (a frozen owner would
// otherwise hold the whole program for Qt's five seconds per request): each change only for
// what its owner offers, the text once the monitor asks for it. What this program owns
// itself, or what a display without X holds, Qt answers at once.
void qt_platform::watch_clipboard() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        clip_reader_ = std::make_unique<x11_clipboard_reader>();
        if (!clip_reader_->available())
            clip_reader_.reset();
    }
    if (clip_reader_) {
        clip_reader_->on_read = [this](const clip_snapshot& snap) {
            QMetaObject::invokeMethod(
                this, [this, snap] { took_clipboard(snap); }, Qt::QueuedConnection);
        };
        // What is there at the start is known before the monitor first looks.
        first_read_ = ++clip_generation_;
        clip_ = clip_reader_->read_now(first_read_, 500, false);
    } else {
        clip_ = local_clipboard();
    }
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { clipboard_moved(); });
}

// The program's own content (a delivery, a restore) is no change to report: only another
// program's copy is.
void qt_platform::clipboard_moved() {
    unsigned generation = ++clip_generation_;
    const bool owned = QGuiApplication::clipboard()->ownsClipboard();
    if (!clip_reader_ || owned) {
        clip_ = local_clipboard();
        clip_.generation = generation;
        if (!owned)
            report_clipboard_change();
        return;
    }
    clip_reader_->read(generation, false);
}

// Only the newest read counts, and of it first what the owner offers, then the text when it
// was asked for; the offer of the start is no change, even when it comes late.
void qt_platform::took_clipboard(const clip_snapshot& snap) {
    if (snap.generation != clip_generation_)
        return;
    if (clip_.generation == snap.generation && (clip_.text_read || !snap.text_read))
        return;
    clip_ = snap;
    if (snap.generation != first_read_ || snap.text_read)
        report_clipboard_change();
}

void qt_platform::report_clipboard_change() {
    if (clipboard_role_.on_changed)
        clipboard_role_.on_changed();
}

clip_snapshot qt_platform::local_clipboard() const {
    clip_snapshot snap;
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    if (!m || !m->hasText())
        return snap;
    snap.has_text = true;
    snap.text_read = true;
    snap.own = m->hasFormat(QString::fromLatin1(own_mime));
    snap.secret = m->hasFormat(QString::fromLatin1(secret_mime)) &&
                  m->data(QString::fromLatin1(secret_mime)).trimmed() == "secret";
    if (!snap.secret)
        snap.text = m->text().toStdString();
    return snap;
}

qt_platform::~qt_platform() {
    close_command_channel(channel_path_);
    close_background_gate();  // no work still running posts into what goes now
    clip_reader_.reset();     // its thread posts to this object
    if (desktop_.available())
        restore_spare_keys_x11(desktop_.display());
    // Everything of Qt's goes before the application object, which is a member and so
    // ends before this object's own QObject part would take its children along.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::disconnect(dispatcher, nullptr, this, nullptr);
    // The windows that go now move the focus, which the hotkey's pause listens to.
    QObject::disconnect(app_.get(), nullptr, this, nullptr);
    views_.clear();
    delete tray_;
    delete x11_notifier_;
    delete hotkey_notifier_;
    hotkey_.reset();
    delete wl_notifier_;
    wl_clip_.reset();
    wl_.reset();
    delete watch_notifier_;
    watch_.reset();
    delete focus_poll_;
    delete spare_keys_notifier_;
    delete spare_keys_timer_;
    delete end_notifier_;
    stop_end_signals();
    stop_file_watch();
    delete store_notifier_;
    if (store_watch_fd_ >= 0)
        ::close(store_watch_fd_);
}

QIcon qt_platform::tray_picture_icon(tray_picture picture) {
    QIcon& icon = picture == tray_picture::alternate ? alternate_icon_ : normal_icon_;
    if (icon.isNull())
        icon = load_icon(picture == tray_picture::alternate ? "alternate" : "normal", {16, 32, 48});
    return icon;
}

QIcon qt_platform::window_icon() {
    if (window_icon_.isNull()) {
        window_icon_ = load_icon("normal", {16, 32, 48, 256});
        app_->setWindowIcon(window_icon_);
    }
    return window_icon_;
}

void qt_platform::watch_desktop() {
    if (!desktop_.available())
        return;
    desktop_.on_active_changed = [this] {
        window_handle now = desktop_.active_window();
        if (now == last_active_)
            return;
        last_active_ = now;
        if (desktop_role_.on_foreground_changed)
            desktop_role_.on_foreground_changed();
    };
    desktop_.on_tray_host_changed = [this] {
        if (ui_role_.on_tray_recreated)
            ui_role_.on_tray_recreated();
    };
    x11_notifier_ = new QSocketNotifier(desktop_.fd(), QSocketNotifier::Read, this);
    connect(x11_notifier_, &QSocketNotifier::activated, this,
            [this] { desktop_.process_events(); });
    // Xlib may read events into its queue during any request; handle them before sleeping.
    // This signal comes from the dispatcher itself, outside the guarded event delivery.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                try {
                    desktop_.process_events();
                } catch (...) {
                    keep_error(std::current_exception());
                }
            });
    last_active_ = desktop_.active_window();
    if (!desktop_.tracks_active_window()) {
        // Without a window manager nothing announces a new active window.
        focus_poll_ = new QTimer(this);
        connect(focus_poll_, &QTimer::timeout, this, [this] {
            if (desktop_.on_active_changed)
                desktop_.on_active_changed();
        });
        focus_poll_->start(200);
    }
}

store_backend& qt_platform::store() {
    if (!store_) {
        store_ = make_sqlite_store(store_path());
        watch_store(store_path());
    }
    return *store_;
}

// Writes to the store's file, its write-ahead log or its journal, by this program or
// another (sqlite3, a copy of the program on another display), are reported as they come.
// The folder is watched rather than the files, since SQLite makes and removes the log as
// connections come and go; the shared-memory index, which readers touch too, is left out.
void qt_platform::watch_store(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || store_notifier_)
        return;
    const std::string folder = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0)
        return;
    if (::inotify_add_watch(fd, folder.c_str(),
                            IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) <
        0) {
        ::close(fd);
        return;
    }
    store_watch_fd_ = fd;
    store_notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(store_notifier_, &QSocketNotifier::activated, this, [this, name] {
        bool written = false;
        read_inotify_events(store_watch_fd_, [&](const inotify_event& e) {
            if (e.mask & IN_Q_OVERFLOW) {
                written = true;
            } else if (e.len > 0) {
                std::string file = e.name;
                written = written || file == name || file == name + "-wal" ||
                          file == name + "-journal";
            }
        });
        if (written && system_role_.on_store_written)
            system_role_.on_store_written();
    });
}

std::set<std::uintptr_t> qt_platform::own_windows() {
    std::set<std::uintptr_t> own;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->testAttribute(Qt::WA_WState_Created))
            own.insert(static_cast<std::uintptr_t>(w->winId()));
    }
    return own;
}

// The target may still be reading its keys: each spare keycode keeps its character until
// the window has read them (it answers a ping sent after them, or it has closed), then all
// go back at once. A window that never answers gets five seconds.
void qt_platform::release_spare_keys() {
    if (!desktop_.available())
        return;
    delete spare_keys_notifier_;
    spare_keys_notifier_ = nullptr;
    if (!spare_keys_timer_) {
        spare_keys_timer_ = new QTimer(this);
        spare_keys_timer_->setSingleShot(true);
        connect(spare_keys_timer_, &QTimer::timeout, this, [this] {
            delete spare_keys_notifier_;
            spare_keys_notifier_ = nullptr;
            finish_spare_release_x11(desktop_.display(), true);
        });
    }
    spare_keys_timer_->stop();
    spare_release release = start_spare_release_x11(desktop_.display());
    if (release.wait_ms == 0) {
        finish_spare_release_x11(desktop_.display(), true);
        return;
    }
    spare_keys_timer_->start(release.wait_ms);
    if (release.fd < 0)
        return;
    spare_keys_notifier_ = new QSocketNotifier(release.fd, QSocketNotifier::Read, this);
    connect(spare_keys_notifier_, &QSocketNotifier::activated, this, [this] {
        if (!finish_spare_release_x11(desktop_.display(), false))
            return;
        spare_keys_timer_->stop();
        spare_keys_notifier_->deleteLater();
        spare_keys_notifier_ = nullptr;
    });
}

std::unique_ptr<platform> make_platform(int argc, char** argv) {
    // QApplication keeps a reference to argc for its whole life.
    static int saved_argc = argc;
    return std::make_unique<qt_platform>(saved_argc, argv);
}

}  // namespace pastrel
