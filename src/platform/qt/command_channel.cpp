#include "platform/qt/command_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "command/channel_io.h"
#include "platform/qt/qt_platform.h"

namespace pastrel {

namespace {

using clock_type = std::chrono::steady_clock;

// How long a client may take to send its request, and the program to take its reply; a
// client that stalls loses its connection, never the program's time.
constexpr int request_read_ms = 5000;
constexpr int reply_write_ms = 30000;
// How long a command may take in the program (an import of a large file) before the client
// is told that it did not answer.
constexpr int command_wait_ms = 120000;
// How many clients are served at once; more are turned away.
constexpr int most_connections = 16;

const char* const socket_name = "command";

std::string socket_path() {
    return channel_folder() + "/" + socket_name;
}

// Why the folder or socket at `path`, as lstat saw it, is not this user's alone; empty when
// it is.
std::string not_own(const std::string& path, const struct stat& st, bool folder) {
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISSOCK(st.st_mode))
        return path + (folder ? " is not a folder" : " is not a socket");
    if (st.st_uid != ::getuid())
        return path + " belongs to another user";
    if ((st.st_mode & 077) != 0)
        return path + " can be opened by other users";
    return "";
}

// The folder as it is, made first when `make` and it is missing; empty when it is the user's
// own, else why not.
std::string check_folder(bool make) {
    std::string dir = channel_folder();
    if (make)
        ::mkdir(dir.c_str(), 0700);
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0)
        return dir + ": " + std::strerror(errno);
    return not_own(dir, st, true);
}

bool peer_is_this_user(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred &&
           cred.uid == ::getuid();
}

int ms_left(clock_type::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// One read or write of all `size` bytes on a socket, within the deadline.
bool socket_io(int fd, bool writing, char* data, std::size_t size, clock_type::time_point deadline) {
    while (size > 0) {
        pollfd p{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0};
        int n = ::poll(&p, 1, ms_left(deadline));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        ssize_t done = writing ? ::send(fd, data, size, MSG_NOSIGNAL) : ::recv(fd, data, size, 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

read_exact reader(int fd, clock_type::time_point deadline) {
    return [fd, deadline](char* data, std::size_t size) {
        return socket_io(fd, false, data, size, deadline);
    };
}
write_all writer(int fd, clock_type::time_point deadline) {
    return [fd, deadline](const char* data, std::size_t size) {
        return socket_io(fd, true, const_cast<char*>(data), size, deadline);
    };
}

// What the threads of the channel share with the program: whether it still takes commands,
// and the replies still being written when it ends.
struct channel_state {
    std::mutex lock;
    bool open = true;
    system_services* services = nullptr;
    std::atomic<int> connections{0};
    int wake = -1;  // the write end of the listening thread's pipe
};
channel_state& state() {
    static channel_state* s = new channel_state;  // outlives every thread that asks
    return *s;
}

// The command goes to the interface thread, which alone touches the program; this thread
// waits for the answer, then writes it.
reply answer_on_interface_thread(const command& cmd) {
    struct pending {
        std::mutex lock;
        std::condition_variable done_cv;
        bool done = false;
        reply r;
    };
    auto wait = std::make_shared<pending>();
    {
        std::lock_guard<std::mutex> hold(state().lock);
        if (!state().open)
            return {exit_failed, "", "pastrel: Pastrel is ending\n"};
        QMetaObject::invokeMethod(
            qApp,
            [cmd, wait] {
                auto answer = [wait](const reply& r) {
                    std::lock_guard<std::mutex> hold(wait->lock);
                    if (wait->done)
                        return;
                    wait->r = r;
                    wait->done = true;
                    wait->done_cv.notify_all();
                };
                system_services* sys = state().services;
                if (sys && sys->on_command)
                    sys->on_command(cmd, answer);
                else
                    answer({exit_failed, "", "pastrel: Pastrel does not take commands yet\n"});
            },
            Qt::QueuedConnection);
    }
    std::unique_lock<std::mutex> hold(wait->lock);
    if (!wait->done_cv.wait_for(hold, std::chrono::milliseconds(command_wait_ms),
                                [&] { return wait->done; }))
        return {exit_failed, "", "pastrel: the running Pastrel did not answer in time\n"};
    return wait->r;
}

void serve_connection(int fd) {
    // A peer of another user gets nothing, not even an answer.
    if (peer_is_this_user(fd)) {
        received_request in =
            receive_request(reader(fd, clock_type::now() + std::chrono::milliseconds(request_read_ms)));
        reply r = in.cmd ? answer_on_interface_thread(*in.cmd) : in.refusal;
        send_reply(r, writer(fd, clock_type::now() + std::chrono::milliseconds(reply_write_ms)));
    }
    ::close(fd);
    --state().connections;
}

void listen_for_commands(int listener, int wake) {
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
        int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || fds[1].revents)
            break;
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (++state().connections > most_connections) {
            --state().connections;
            ::close(fd);
            continue;
        }
        try {
            std::thread(serve_connection, fd).detach();
        } catch (const std::system_error&) {
            --state().connections;
            ::close(fd);
        }
    }
    ::close(listener);
    ::close(wake);
}

sockaddr_un address_of(const std::string& path, bool& fits) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    fits = path.size() < sizeof a.sun_path;
    if (fits)
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return a;
}

}  // namespace

std::string channel_folder() {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    if (run && run[0] == '/')
        return std::string(run) + "/pastrel";
    return "/tmp/pastrel-" + std::to_string(::getuid());
}

// The program holds the single-instance lock here, so a socket of its own left at the path
// is one of a run that ended by a kill or a crash, and goes. One that belongs to someone
// else is left alone, and no channel is opened.
bool qt_system_services::open_command_channel() {
    std::string why = check_folder(true);
    std::string path = socket_path();
    struct stat st;
    if (why.empty() && ::lstat(path.c_str(), &st) == 0) {
        why = not_own(path, st, false);
        if (why.empty())
            ::unlink(path.c_str());
    }
    bool fits = false;
    sockaddr_un a = address_of(path, fits);
    if (why.empty() && !fits)
        why = path + " is too long a path for a socket";
    int fd = -1;
    if (why.empty()) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Made with no rights for others from the start; the folder keeps them out anyway.
        mode_t old = ::umask(0177);
        bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::umask(old);
        if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0)
            why = path + ": " + std::strerror(errno);
    }
    int wake[2] = {-1, -1};
    if (why.empty() && ::pipe2(wake, O_CLOEXEC) != 0)
        why = std::string("no pipe: ") + std::strerror(errno);
    if (!why.empty()) {
        if (fd >= 0)
            ::close(fd);
        std::fprintf(stderr, "pastrel: commands cannot reach this Pastrel: %s\n", why.c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(state().lock);
        state().services = this;
        state().open = true;
        state().wake = wake[1];
    }
    try {
        std::thread(listen_for_commands, fd, wake[0]).detach();
    } catch (const std::system_error&) {
        ::close(fd);
        ::close(wake[0]);
        ::close(wake[1]);
        state().wake = -1;
        return false;
    }
    p_.channel_path_ = path;
    return true;
}

// From now on no command reaches the program; the replies already in hand are written
// first, for a little while, so that the --quit that ended it hears so.
void close_command_channel(const std::string& path) {
    {
        std::lock_guard<std::mutex> hold(state().lock);
        if (!state().open)
            return;
        state().open = false;
        state().services = nullptr;
        if (state().wake >= 0)
            ::close(state().wake);
        state().wake = -1;
    }
    if (!path.empty())
        ::unlink(path.c_str());
    auto until = clock_type::now() + std::chrono::seconds(2);
    while (state().connections > 0 && clock_type::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool qt_system_services::send_to_running(const command& cmd, reply& answer) {
    return ask_running_program(cmd, answer, 0);
}

bool ask_running_program(const command& cmd, reply& answer, int wait_ms) {
    auto deadline = clock_type::now() + std::chrono::milliseconds(wait_ms);
    std::string path = socket_path();
    bool fits = false;
    sockaddr_un a = address_of(path, fits);
    if (!fits)
        return false;
    for (;;) {
        // No folder or no socket: no program runs (yet).
        struct stat st;
        std::string why;
        bool there = ::lstat(channel_folder().c_str(), &st) == 0;
        if (there)
            why = not_own(channel_folder(), st, true);
        there = there && why.empty() && ::lstat(path.c_str(), &st) == 0;
        if (there)
            why = not_own(path, st, false);
        if (!why.empty()) {
            answer = {exit_failed, "",
                      "pastrel: the running Pastrel was not asked: " + why + "\n"};
            return true;
        }
        if (there) {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                if (!peer_is_this_user(fd)) {
                    ::close(fd);
                    answer = {exit_failed, "",
                              "pastrel: the running Pastrel was not asked: " + path +
                                  " is served by another user\n"};
                    return true;
                }
                auto until = clock_type::now() + std::chrono::milliseconds(command_wait_ms + 5000);
                std::optional<reply> r =
                    exchange_command(cmd, writer(fd, until), reader(fd, until));
                ::close(fd);
                if (r) {
                    answer = *r;
                    return true;
                }
                answer = {exit_failed, "", "pastrel: the running Pastrel ended without an answer\n"};
                return true;
            }
            if (fd >= 0)
                ::close(fd);
        }
        if (clock_type::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Twice forked, so that the program runs on its own and leaves no process to wait for.
bool start_program_in_background() {
    // Without a display the program could not start.
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland))
        return false;
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = '\0';
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        char* args[] = {self, nullptr};
        ::execv(self, args);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace pastrel
