// The signals a session, a terminal or a package upgrade ends a program with: SIGTERM,
// SIGINT and SIGHUP. The handler only writes the signal's number into a pipe; the event loop
// reads it and runs Exit, so the spare keycodes, the key grab and the tray icon are given
// back before the program ends.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <vector>

#include "platform/qt/qt_platform.h"

namespace pastrel {

namespace {

int end_pipe[2] = {-1, -1};
const int end_signals[] = {SIGTERM, SIGINT, SIGHUP};
std::vector<int> handled_signals;

void note_end_signal(int sig) {
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(sig);
    if (end_pipe[1] >= 0) {
        ssize_t written = ::write(end_pipe[1], &byte, 1);
        (void)written;  // a full pipe holds an earlier request already
    }
    errno = saved;
}

}  // namespace

void qt_platform::watch_end_signals() {
    if (end_pipe[0] >= 0 || ::pipe2(end_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    end_notifier_ = new QSocketNotifier(end_pipe[0], QSocketNotifier::Read, this);
    connect(end_notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[16];
        while (::read(end_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (system_role_.on_exit_requested)
            system_role_.on_exit_requested();
        else
            system_role_.quit();
    });
    struct sigaction action = {};
    action.sa_handler = note_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal the program was started with ignored (nohup, a background job of a script)
    // stays ignored.
    for (int sig : end_signals) {
        struct sigaction before = {};
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            ::sigaction(sig, &action, nullptr);
            handled_signals.push_back(sig);
        }
    }
}

// From here on a signal ends the program at once, as it would have without the handler.
void qt_platform::stop_end_signals() {
    if (end_pipe[0] < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : handled_signals)
        ::sigaction(sig, &action, nullptr);
    handled_signals.clear();
    ::close(end_pipe[0]);
    ::close(end_pipe[1]);
    end_pipe[0] = end_pipe[1] = -1;
}

}  // namespace pastrel
