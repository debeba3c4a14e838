// A small desktop program for the end-to-end run.
//   e2e_helper type FILE           a text window; whatever arrives in it is written to FILE
//   e2e_helper copy TEXT [secret]  owns the clipboard with TEXT (marked as a password
//                                  manager's secret with "secret") until it is ended
//   e2e_helper offer TYPE FILE...  owns the clipboard with the bytes of each FILE under
//                                  its MIME TYPE (an image beside a text) until it is ended
//   e2e_helper fill-spares [LEAVE] gives every keycode without a symbol but the last LEAVE
//                                  ones a symbol that types nothing, so no spare keycode (or
//                                  only LEAVE) is left for typing
//   e2e_helper free-keycodes       prints how many keycodes have no symbol
//   e2e_helper keyboard-group      prints the keyboard's current group (0 is the first)
//   e2e_helper owner-changes FILE  counts each time a program takes the clipboard (its owner
//                                  set, even by the owner itself), the count kept in FILE
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSaveFile>

// After Qt's headers: Xlib defines Bool and Status as macros.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The keycodes without any symbol, lowest first.
std::vector<int> empty_keycodes(Display* d) {
    std::vector<int> empty;
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(d, &min, &max);
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
    for (int code = min; code <= max && syms; ++code) {
        bool none = true;
        for (int col = 0; col < per; ++col)
            none = none && syms[(code - min) * per + col] == NoSymbol;
        if (none)
            empty.push_back(code);
    }
    if (syms)
        XFree(syms);
    return empty;
}

int fill_spares(std::size_t leave) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    std::vector<int> empty = empty_keycodes(d);
    KeySym nothing = XK_VoidSymbol;
    for (std::size_t i = 0; i + leave < empty.size(); ++i)
        XChangeKeyboardMapping(d, empty[i], 1, &nothing, 1);
    XCloseDisplay(d);
    return 0;
}

int print_free_keycodes() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    std::printf("%zu\n", empty_keycodes(d).size());
    XCloseDisplay(d);
    return 0;
}

int print_group() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    XkbStateRec state;
    XkbGetState(d, XkbUseCoreKbd, &state);
    std::printf("%d\n", state.group);
    XCloseDisplay(d);
    return 0;
}

int count_owner_changes(const char* file) {
    Display* d = XOpenDisplay(nullptr);
    int event_base = 0, error_base = 0;
    if (!d || !XFixesQueryExtension(d, &event_base, &error_base))
        return 1;
    XFixesSelectSelectionInput(d, DefaultRootWindow(d), XInternAtom(d, "CLIPBOARD", False),
                               XFixesSetSelectionOwnerNotifyMask);
    XSync(d, False);
    std::string part = std::string(file) + ".new";
    for (long n = 0;; ++n) {
        // Written whole before it is seen: the count so far, from the moment the watch began.
        if (FILE* out = std::fopen(part.c_str(), "w")) {
            std::fprintf(out, "%ld\n", n);
            std::fclose(out);
            std::rename(part.c_str(), file);
        }
        XEvent e;
        do
            XNextEvent(d, &e);
        while (e.type != event_base + XFixesSelectionNotify);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("fill-spares"))
        return fill_spares(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0);
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("free-keycodes"))
        return print_free_keycodes();
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("keyboard-group"))
        return print_group();
    if (argc > 2 && QLatin1String(argv[1]) == QLatin1String("owner-changes"))
        return count_owner_changes(argv[2]);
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
    if (mode == QLatin1String("offer") && argc > 3 && argc % 2 == 0) {
        auto* data = new QMimeData;
        for (int i = 2; i + 1 < argc; i += 2) {
            QFile f(QString::fromLocal8Bit(argv[i + 1]));
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            data->setData(QString::fromLocal8Bit(argv[i]), f.readAll());
        }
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
