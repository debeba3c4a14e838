#include <QApplication>
#include <QMetaObject>
#include <thread>

#include "platform/qt/qt_platform.h"

namespace pastrel {

void qt_platform::run_in_background(std::function<void()> work, std::function<void()> done) {
    std::thread([work = std::move(work), done = std::move(done)]() mutable {
        if (work)
            work();
        QMetaObject::invokeMethod(
            qApp, [done = std::move(done)] { if (done) done(); }, Qt::QueuedConnection);
    }).detach();
}

void qt_platform::watch_file(const std::string&) {}

}  // namespace pastrel
