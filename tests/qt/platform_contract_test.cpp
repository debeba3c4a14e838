// The clipboard and desktop contract on the Qt backend, on a real X display (Xvfb here):
// the other program is the end-to-end helper (its clipboard owner and its text window) and
// xclip, which reads the clipboard as any other program does.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../platform_contract.h"
#include "platform/qt/qt_platform.h"

namespace pastrel {

namespace {

// The one platform (and QApplication) of the run.
qt_platform* the_platform = nullptr;
// The helper program, beside this test in the build.
QString helper_path;

class qt_backend {
  public:
    qt_backend() { EXPECT_TRUE(dir_.isValid()); }
    // The next case starts on a clipboard the platform has caught up with: the owners that
    // end here leave it empty, unless the program's own content holds it.
    ~qt_backend() {
        own_.reset();
        for (auto& p : helpers_) {
            p->kill();
            p->waitForFinished(2000);
        }
        for (int waited = 0;
             waited < 2000 && plat().clip().has_text() && !plat().clip().is_own();
             waited += 10)
            pump();
    }

    platform& plat() { return *the_platform; }
    void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

    // Each owner stays until the end of the case: one that ended would leave the clipboard
    // without an owner, a change of its own.
    void outside_copy(const std::string& text, bool secret) {
        QStringList args{QStringLiteral("copy"), QString::fromStdString(text)};
        if (secret)
            args << QStringLiteral("secret");
        start_helper(args);
    }
    void outside_offer(const std::string& text, const std::string& html) {
        start_helper({QStringLiteral("offer"), QStringLiteral("text/plain;charset=utf-8"),
                      write_file("text", text), QStringLiteral("text/html"),
                      write_file("html", html)});
    }
    // xclip asks for the target as another program would; this program may be the owner
    // that answers, so its events run meanwhile.
    std::optional<std::string> outside_read(clip_format format) {
        const std::string target = format == clip_format::text ? "UTF8_STRING" : "text/html";
        std::optional<std::string> targets = xclip_read("TARGETS");
        if (!targets || ("\n" + *targets + "\n").find("\n" + target + "\n") == std::string::npos)
            return std::nullopt;
        return xclip_read(target);
    }
    std::optional<std::string> xclip_read(const std::string& target) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-t"),
                                              QString::fromStdString(target)});
        if (!xclip.waitForStarted(5000))
            return std::nullopt;
        QByteArray out;
        for (int waited = 0; xclip.state() != QProcess::NotRunning && waited < 5000; waited += 5) {
            pump();
            xclip.waitForFinished(5);
            out += xclip.readAllStandardOutput();
        }
        out += xclip.readAllStandardOutput();
        if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
            return std::nullopt;
        return out.toStdString();
    }

    window_handle start_editor() {
        editor_file_ = dir_.filePath(QStringLiteral("typed.txt"));
        std::string command = helper_path.toStdString() + " type " + editor_file_.toStdString();
        return plat().desk().start_program(command, show_mode::normal);
    }
    std::string editor_text(window_handle) {
        QFile f(editor_file_);
        if (!f.open(QIODevice::ReadOnly))
            return std::string();
        return f.readAll().toStdString();
    }
    void close_window(window_handle w);
    window_handle own_window() {
        own_ = std::make_unique<QWidget>();
        own_->setWindowTitle(QStringLiteral("Own window"));
        own_->resize(200, 100);
        own_->show();
        return window_handle{static_cast<std::uintptr_t>(own_->winId())};
    }
    std::vector<window_handle> shell_windows();

  private:
    void start_helper(const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->start(helper_path, args);
        EXPECT_TRUE(p->waitForStarted(5000)) << helper_path.toStdString();
        helpers_.push_back(std::move(p));
    }
    QString write_file(const char* name, const std::string& bytes) {
        QString path = dir_.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    QTemporaryDir dir_;
    QString editor_file_;
    std::vector<std::unique_ptr<QProcess>> helpers_;
    std::unique_ptr<QWidget> own_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(qt, platform_contract, qt_backend);

}  // namespace pastrel

// Last: Xlib defines None, Bool and Status as macros, which GoogleTest's names meet.
#include <X11/Xlib.h>

namespace pastrel {
namespace {

// Ends the editor's connection to the X server, and with it the editor.
void qt_backend::close_window(window_handle w) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    XKillClient(d, static_cast<XID>(w.id));
    XSync(d, False);
    XCloseDisplay(d);
}

// The root window, where no desktop program draws one.
std::vector<window_handle> qt_backend::shell_windows() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    window_handle root{static_cast<std::uintptr_t>(DefaultRootWindow(d))};
    XCloseDisplay(d);
    return {root};
}

}  // namespace
}  // namespace pastrel

int main(int argc, char** argv) {
    // The real X platform: the clipboard and the other programs' windows are the point.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::testing::InitGoogleTest(&argc, argv);
    auto plat = std::make_unique<pastrel::qt_platform>(argc, argv);
    pastrel::the_platform = plat.get();
    pastrel::helper_path = QCoreApplication::applicationDirPath() + QStringLiteral("/e2e_helper");
    return RUN_ALL_TESTS();
}
