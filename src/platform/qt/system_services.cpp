#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/qt/form_window.h"
#include "platform/qt/inotify_events.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_keys.h"
#include "platform/qt/x11_spare_keys.h"

namespace pastrel {

namespace {

// Whether the application can still take a completion. A work may outlive the program (a
// read on a slow share); its completion is then dropped instead of being posted into an
// application that is being torn down.
struct background_gate {
    std::mutex lock;
    bool open = true;
};
background_gate& gate() {
    static background_gate* g = new background_gate;  // outlives every thread that asks
    return *g;
}

}  // namespace

void qt_system_services::run_in_background(std::function<void()> work, std::function<void()> done) {
    std::thread([work = std::move(work), done = std::move(done)]() mutable {
        if (work)
            work();
        std::lock_guard<std::mutex> hold(gate().lock);
        if (!gate().open)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [done = std::move(done)] {
                if (done)
                    done();
            },
            Qt::QueuedConnection);
    }).detach();
}

// A timer of the platform object, so nothing runs once the program's platform has gone.
void qt_system_services::run_later(std::function<void()> f, int delay_ms) {
    QTimer::singleShot(delay_ms, &p_, [f = std::move(f)] {
        if (f)
            f();
    });
}

void close_background_gate() {
    std::lock_guard<std::mutex> hold(gate().lock);
    gate().open = false;
}

// The watch of the team file runs on a thread of its own, with inotify: a path on a share
// that stops answering may block any call on it (a look at the file, adding a watch), and
// none of them may hold up the window's thread. The thread ends when its pipe is closed,
// or, when a call blocks it, as soon as that call returns.
struct qt_file_watch {
    std::atomic<bool> stopped{false};
    int wake = -1;  // the write end of the thread's pipe
    // Called on the window's thread only.
    void stop() {
        stopped = true;
        if (wake >= 0)
            ::close(wake);
        wake = -1;
    }
};

namespace {

// The folder and the name of `path`, made absolute against the working folder.
std::pair<std::string, std::string> split_path(std::string path) {
    if (path.empty() || path[0] != '/') {
        char here[4096];
        if (::getcwd(here, sizeof here))
            path = std::string(here) + "/" + path;
    }
    std::size_t slash = path.find_last_of('/');
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return {folder, path.substr(slash + 1)};
}

// Watches the folder, for the file's name appearing, changing or going (an editor that saves
// by renaming a new file over the old one included), and the file itself, for a name that
// links elsewhere. A folder that cannot be watched (it is missing) is tried again every few
// seconds; a share that reports no changes made elsewhere is looked at each time the popup
// or the picker opens.
void watch_team_path(std::string path,
                     int wake,
                     std::shared_ptr<qt_file_watch> watch,
                     std::function<void()> report) {
    const auto [folder, name] = split_path(path);
    int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) {
        ::close(wake);
        return;
    }
    const std::uint32_t folder_events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR;
    const std::uint32_t file_events =
        IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    int folder_wd = -1, file_wd = -1;
    bool folder_missing = false;
    while (!watch->stopped) {
        bool changed = false;
        if (folder_wd < 0) {
            folder_wd = ::inotify_add_watch(fd, folder.c_str(), folder_events);
            // A folder that appeared (or came back) may already hold the file.
            changed = folder_wd >= 0 && folder_missing;
            folder_missing = folder_wd < 0;
        }
        if (file_wd < 0 && !name.empty())
            file_wd = ::inotify_add_watch(fd, path.c_str(), file_events);
        if (watch->stopped)
            break;
        if (changed)
            report();
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        int n = ::poll(fds, 2, folder_wd < 0 ? 3000 : -1);
        if (n < 0 && errno != EINTR)
            break;
        if (fds[1].revents)
            break;  // the pipe was closed: this watch has ended
        if (n <= 0 || !(fds[0].revents & POLLIN))
            continue;
        bool named = false;
        read_inotify_events(fd, [&](const inotify_event& e) {
            if (e.mask & IN_Q_OVERFLOW)
                named = true;
            if (e.wd == file_wd) {
                named = true;
                if (e.mask & IN_IGNORED)
                    file_wd = -1;  // gone or replaced: watched again below
            } else if (e.wd == folder_wd) {
                if (e.mask & IN_IGNORED)
                    folder_wd = -1;
                else if (e.len > 0 && name == e.name)
                    named = true;
            }
        });
        if (named && !watch->stopped)
            report();
    }
    ::close(fd);
    ::close(wake);
}

}  // namespace

void qt_platform::stop_file_watch() {
    if (file_watch_)
        file_watch_->stop();
    file_watch_.reset();
}

// Only starts the watch: every call on the path is made on the watch's own thread.
void qt_system_services::watch_file(const std::string& path) {
    p_.stop_file_watch();
    if (path.empty())
        return;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return;
    auto watch = std::make_shared<qt_file_watch>();
    watch->wake = pipe_fds[1];
    std::weak_ptr<qt_file_watch> weak = watch;
    auto report = [this, weak] {
        std::lock_guard<std::mutex> hold(gate().lock);
        if (!gate().open)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [this, weak] {
                std::shared_ptr<qt_file_watch> w = weak.lock();
                if (w && !w->stopped && p_.system_role_.on_watched_file_changed)
                    p_.system_role_.on_watched_file_changed();
            },
            Qt::QueuedConnection);
    };
    try {
        std::thread(watch_team_path, path, pipe_fds[0], watch, report).detach();
    } catch (const std::system_error&) {
        ::close(pipe_fds[0]);
        return;
    }
    p_.file_watch_ = std::move(watch);
}

bool qt_system_services::acquire_single_instance() {
    if (!p_.lock_.acquire())
        return false;
    // Spare keycodes that a run ended by a kill or a crash left bound are given back by the
    // one instance that runs now.
    if (p_.desktop_.available())
        reclaim_spare_keys_x11(p_.desktop_.display());
    return true;
}

void qt_system_services::play_sound(const std::string& path) {
    // A missing or unreadable file plays nothing, and no default sound either.
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (!p_.sound_tried_) {
        p_.sound_tried_ = true;
        std::string dir = executable_dir();
        for (const std::string& module :
             {dir + "/pastrel-sound.so", dir + "/../lib/pastrel/modules/pastrel-sound.so"}) {
            if (void* lib = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                p_.play_ =
                    reinterpret_cast<void (*)(const char*)>(::dlsym(lib, "pastrel_play_sound"));
                break;
            }
        }
    }
    if (p_.play_)
        p_.play_(path.c_str());
}

void qt_system_services::beep() {
    QApplication::beep();
}

int qt_system_services::run() {
    // An error kept before the loop ran (in a start-up step that let events through) ends
    // the program as well.
    // An Exit that came before the loop (a signal during the start) ends it at once.
    int code = p_.pending_error_ ? 1 : p_.quitting_ ? 0 : p_.app_->exec();
    close_command_channel(p_.channel_path_);
    p_.channel_path_.clear();
    if (p_.pending_error_) {
        // The program ends with the error's message: its windows and icon go first, and
        // nothing calls into the program's handlers any more while the message is shown.
        p_.ui_role_.on_tray_click = nullptr;
        p_.clipboard_role_.on_changed = nullptr;
        p_.desktop_role_.on_foreground_changed = nullptr;
        p_.ui_role_.on_tray_recreated = nullptr;
        for (auto& [f, view] : p_.views_) {
            for (QTimer* t : view->findChildren<QTimer*>())
                t->stop();
        }
        if (p_.tray_)
            p_.tray_->hide();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            w->blockSignals(true);
            w->hide();
        }
        std::exception_ptr e = p_.pending_error_;
        p_.pending_error_ = nullptr;
        std::rethrow_exception(e);
    }
    return code;
}

void qt_system_services::quit() {
    // Also leaves a modal loop or popup that is open at the moment.
    p_.quitting_ = true;
    QCoreApplication::exit(0);
}

std::string qt_system_services::program_dir() {
    return executable_dir();
}

std::string qt_system_services::private_dir() {
    return private_folder();
}

std::string qt_system_services::text_editor() {
    return find_text_editor();
}

civil_date qt_system_services::today() {
    QDate d = QDate::currentDate();
    return {d.year(), d.month(), d.day(), d.dayOfWeek() % 7};
}

civil_moment qt_system_services::now() {
    QDateTime at = QDateTime::currentDateTime();
    QDate d = at.date();
    QTime t = at.time();
    return {{d.year(), d.month(), d.day(), d.dayOfWeek() % 7}, {t.hour(), t.minute(), t.second()}};
}

date_names qt_system_services::names() {
    QLocale loc = QLocale::system();
    date_names n;
    // Qt counts the days from Monday (1) to Sunday (7).
    n.weekdays.push_back(loc.dayName(7).toStdString());
    for (int d = 1; d <= 6; ++d)
        n.weekdays.push_back(loc.dayName(d).toStdString());
    for (int m = 1; m <= 12; ++m) {
        n.months.push_back(loc.monthName(m).toStdString());
        n.short_months.push_back(loc.monthName(m, QLocale::ShortFormat).toStdString());
    }
    return n;
}

}  // namespace pastrel
