#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QTimer>
#include <mutex>
#include <thread>

#include "platform/qt/qt_platform.h"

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

void qt_platform::run_in_background(std::function<void()> work, std::function<void()> done) {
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
void qt_platform::run_later(std::function<void()> f, int delay_ms) {
    QTimer::singleShot(delay_ms, this, [f = std::move(f)] {
        if (f)
            f();
    });
}

void close_background_gate() {
    std::lock_guard<std::mutex> hold(gate().lock);
    gate().open = false;
}

namespace {

// What a change of the file shows in: whether it is there, its size and its time.
std::string file_look(const QString& path) {
    QFileInfo info(path);
    if (!info.exists())
        return "none";
    return std::to_string(info.size()) + " " +
           std::to_string(info.lastModified().toMSecsSinceEpoch()) + " " +
           std::to_string(info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
}

}  // namespace

// The file itself and its folder are watched: an editor that saves by writing a new file
// and renaming it over the old one ends the watch on the file, and a file that is missing
// now can appear later. The folder's changes that leave the file as it was are not
// reported.
void qt_platform::watch_file(const std::string& path) {
    file_watcher_.reset();
    if (path.empty())
        return;
    file_watcher_ = std::make_unique<QFileSystemWatcher>();
    QFileSystemWatcher* w = file_watcher_.get();
    QFileInfo info(QString::fromStdString(path));
    QString file = info.absoluteFilePath();
    file_seen_ = file_look(file);
    auto watch_again = [w, file] {
        if (!w->files().contains(file) && QFileInfo::exists(file))
            w->addPath(file);
    };
    watch_again();
    if (QFileInfo(info.absolutePath()).isDir())
        w->addPath(info.absolutePath());
    auto report = [this, watch_again, file](bool always) {
        watch_again();
        std::string look = file_look(file);
        if (!always && look == file_seen_)
            return;
        file_seen_ = look;
        if (on_watched_file_changed)
            on_watched_file_changed();
    };
    QObject::connect(w, &QFileSystemWatcher::fileChanged, w, [report] { report(true); });
    QObject::connect(w, &QFileSystemWatcher::directoryChanged, w, [report] { report(false); });
}

}  // namespace pastrel
