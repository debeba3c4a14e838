// A text window for the typing benchmark. It times what arrives in it and writes the
// result once the text is complete or once nothing has arrived for a while.
//   typing_target OUT EXPECTED [IDLE_MS] [TITLE]
// OUT gets the text as received (UTF-8); OUT.times gets one line:
//   first_ns last_ns complete chars
// with first_ns and last_ns the wall clock (ns since the epoch) of the first and the last
// change of the text, complete 1 when the text equals EXPECTED, chars the characters held.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {
long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QFile ef(QString::fromLocal8Bit(argv[2]));
    if (!ef.open(QIODevice::ReadOnly))
        return 2;
    const QString expected = QString::fromUtf8(ef.readAll());
    const int idle_ms = argc > 3 ? atoi(argv[3]) : 5000;

    QPlainTextEdit edit;
    edit.setWindowTitle(argc > 4 ? QString::fromLocal8Bit(argv[4])
                                 : QStringLiteral("Bench Target"));
    edit.resize(600, 400);
    long long first = 0, last = 0;
    bool done = false;
    QTimer idle;
    idle.setSingleShot(true);

    auto finish = [&](bool complete) {
        if (done)
            return;
        done = true;
        const QString text = edit.toPlainText();
        QFile f(out);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        f.close();
        QFile t(out + QStringLiteral(".times"));
        if (t.open(QIODevice::WriteOnly)) {
            char line[128];
            std::snprintf(line, sizeof line, "%lld %lld %d %d\n", first, last, complete ? 1 : 0,
                          static_cast<int>(text.size()));
            t.write(line);
        }
        t.close();
        app.quit();
    };
    QObject::connect(&idle, &QTimer::timeout, [&] { finish(false); });
    // The whole text is read only when it is long enough to be complete; each arrival
    // otherwise costs only the document's character count.
    const int want = static_cast<int>(expected.size());
    QObject::connect(&edit, &QPlainTextEdit::textChanged, [&] {
        long long t = now_ns();
        if (!first)
            first = t;
        last = t;
        idle.start(idle_ms);
        if (edit.document()->characterCount() - 1 >= want && edit.toPlainText() == expected)
            finish(true);
    });
    edit.show();
    return app.exec();
}
