// A small desktop program for the end-to-end run.
//   e2e_helper type FILE           a text window; whatever arrives in it is written to FILE
//   e2e_helper copy TEXT [secret]  owns the clipboard with TEXT (marked as a password
//                                  manager's secret with "secret") until it is ended
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSaveFile>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("copy") && argc > 2) {
        auto* data = new QMimeData;
        data->setText(QString::fromLocal8Bit(argv[2]));
        if (argc > 3 && QLatin1String(argv[3]) == QLatin1String("secret"))
            data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
        QGuiApplication::clipboard()->setMimeData(data);
        return app.exec();
    }
    if (mode != QLatin1String("type") || argc < 3)
        return 2;
    QString out = QString::fromLocal8Bit(argv[2]);
    QPlainTextEdit edit;
    edit.setWindowTitle(QStringLiteral("Typing Target"));
    edit.resize(500, 300);
    QObject::connect(&edit, &QPlainTextEdit::textChanged, [&] {
        QSaveFile f(out);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(edit.toPlainText().toUtf8());
            f.commit();
        }
    });
    edit.show();
    return app.exec();
}
