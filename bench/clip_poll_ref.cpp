// The plain monitor tick, for comparison with the program's idle cost: a Qt program whose
// 10 ms timer reads the clipboard text and compares it with the last one it saw.
//   clip_poll_ref [read|tick]   (tick: the same timer doing nothing)
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <cstring>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bool read = argc < 2 || std::strcmp(argv[1], "tick") != 0;
    QString last;
    int changes = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!read)
            return;
        QString now = QGuiApplication::clipboard()->text();
        if (now != last) {
            last = now;
            ++changes;
        }
    });
    timer.start(10);
    return app.exec();
}
