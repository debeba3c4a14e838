// A plain text window for the end-to-end run: whatever arrives in it is written to the
// file named on the command line, so the script can read back what was typed.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QString out = QString::fromLocal8Bit(argv[1]);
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
