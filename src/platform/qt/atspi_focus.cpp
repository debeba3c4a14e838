// Whether the focused control of another program takes a password, read from the
// accessibility bus (AT-SPI): GTK 3 and 4, Qt with accessibility on, Firefox and Chromium
// publish every control there with its role and states once the bus runs.
#include "platform/qt/atspi_focus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QVariant>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pastrel {

namespace {

// The numbers of AT-SPI's role and state enumerations that matter here.
const unsigned role_password_text = 40;
const int state_active = 1;
const int state_focused = 12;
const int state_showing = 25;

const char* const accessible_iface = "org.a11y.atspi.Accessible";
const char* const root_path = "/org/a11y/atspi/accessible/root";

// An object on the bus: the connection that owns it and its path.
struct accessible {
    QString service;
    QString path;
};

// A call on `bus` that gets what is left of the whole question's time, and a few
// milliseconds at least: a program that hangs on the bus costs the expansion no more.
QDBusMessage call_within(QDBusConnection& bus,
                         const QDBusMessage& m,
                         const QDeadlineTimer& deadline) {
    qint64 left = deadline.remainingTime();
    if (left <= 0)
        return QDBusMessage::createError(QStringLiteral("org.a11y.Timeout"), QString());
    return bus.call(m, QDBus::Block, static_cast<int>(std::max<qint64>(left, 5)));
}

class asker {
  public:
    asker(QDBusConnection bus, QDeadlineTimer deadline) : bus_(bus), deadline_(deadline) {}
    bool out_of_time() const { return deadline_.hasExpired(); }

    QDBusMessage call(const accessible& a, const char* method, const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            a.service, a.path, QLatin1String(accessible_iface), QLatin1String(method));
        m.setArguments(args);
        return call_within(bus_, m, deadline_);
    }

    std::vector<accessible> children(const accessible& a) {
        std::vector<accessible> out;
        QDBusMessage reply = call(a, "GetChildren");
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            accessible child;
            QDBusObjectPath path;
            arg.beginStructure();
            arg >> child.service >> path;
            arg.endStructure();
            child.path = path.path();
            out.push_back(child);
        }
        arg.endArray();
        return out;
    }

    // The state set's bits; empty when the object did not answer.
    std::vector<unsigned> states(const accessible& a) {
        std::vector<unsigned> out;
        QDBusMessage reply = call(a, "GetState");
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            unsigned word = 0;
            arg >> word;
            out.push_back(word);
        }
        arg.endArray();
        return out;
    }

    unsigned role(const accessible& a) {
        QDBusMessage reply = call(a, "GetRole");
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return 0;
        return reply.arguments().first().toUInt();
    }

    pid_t pid_of(const QString& service) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        m.setArguments({service});
        QDBusMessage reply = call_within(bus_, m, deadline_);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return 0;
        return static_cast<pid_t>(reply.arguments().first().toUInt());
    }

  private:
    QDBusConnection bus_;
    QDeadlineTimer deadline_;
};

bool has_state(const std::vector<unsigned>& states, int state) {
    std::size_t word = static_cast<std::size_t>(state / 32);
    return word < states.size() && (states[word] & (1u << (state % 32)));
}

// Looks through the showing part of a window for the control with the focus, at most
// `limit` objects deep in all: a web page's tree can be large, and what is not shown has no
// focus to type into.
bool find_focused(asker& ask, const accessible& a, int& limit, unsigned& role) {
    if (--limit < 0 || ask.out_of_time())
        return false;
    std::vector<unsigned> states = ask.states(a);
    if (has_state(states, state_focused)) {
        role = ask.role(a);
        return true;
    }
    if (!states.empty() && !has_state(states, state_showing))
        return false;
    for (const accessible& child : ask.children(a)) {
        if (find_focused(ask, child, limit, role))
            return true;
    }
    return false;
}

// Whether a D-Bus server answers at `address` before `deadline`: its socket is opened, the
// first step of a login sent, and the server's reply awaited. Qt's own connection waits
// for the server with no limit, so it is made only after the server has answered here. Only
// the local socket addresses the accessibility bus uses are tried.
bool bus_answers(const QString& address, const QDeadlineTimer& deadline) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    socklen_t size = 0;
    const std::string first = address.split(QLatin1Char(';')).first().toStdString();
    for (const char* kind : {"unix:path=", "unix:abstract="}) {
        if (first.rfind(kind, 0) != 0)
            continue;
        std::string name = first.substr(std::strlen(kind));
        name = name.substr(0, name.find(','));
        bool abstract = kind[5] == 'a';
        if (name.empty() || name.size() + (abstract ? 1 : 0) >= sizeof(where.sun_path) ||
            name.find('%') != std::string::npos)
            return false;
        std::memcpy(where.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() +
                                      (abstract ? 1 : 0));
    }
    if (size == 0)
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&where), size) == 0) {
        const std::string uid = std::to_string(::getuid());
        std::string hello(1, '\0');
        hello += "AUTH EXTERNAL ";
        for (unsigned char c : uid) {
            static const char hex[] = "0123456789abcdef";
            hello += hex[c >> 4];
            hello += hex[c & 15];
        }
        hello += "\r\n";
        if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(hello.size())) {
            std::string reply;
            for (;;) {
                qint64 left = deadline.remainingTime();
                pollfd p = {fd, POLLIN, 0};
                if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                    break;
                char buf[128];
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                reply.append(buf, static_cast<std::size_t>(n));
                // Any whole line is an answer: the server is there (Qt's connection then
                // logs in with the mechanism the server takes).
                answered = reply.find("\r\n") != std::string::npos;
                if (answered)
                    break;
            }
        }
    }
    ::close(fd);
    return answered;
}

}  // namespace

// The bus's address comes from the session bus, and only while its launcher runs: the
// question never starts the accessibility bus itself (the name can be activated). Every
// step shares the question's time.
bool atspi_focus::connect_bus(const QDeadlineTimer& deadline) {
    if (connected_)
        return true;
    // No session bus named: none is started for the question (libdbus would launch one).
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") &&
        !(runtime && QFileInfo::exists(QString::fromLocal8Bit(runtime) + QLatin1String("/bus"))))
        return false;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return false;
    QDBusMessage has = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    has.setArguments({QStringLiteral("org.a11y.Bus")});
    QDBusMessage owned = call_within(session, has, deadline);
    if (owned.type() != QDBusMessage::ReplyMessage || owned.arguments().isEmpty() ||
        !owned.arguments().first().toBool())
        return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    QDBusMessage address = call_within(session, ask, deadline);
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty())
        return false;
    const QString where = address.arguments().first().toString();
    if (!bus_answers(where, deadline))
        return false;
    QDBusConnection bus = QDBusConnection::connectToBus(where, QStringLiteral("pastrel-atspi"));
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(QStringLiteral("pastrel-atspi"));
        return false;
    }
    connected_ = true;
    return true;
}

atspi_focus::~atspi_focus() {
    if (connected_)
        QDBusConnection::disconnectFromBus(QStringLiteral("pastrel-atspi"));
}

// The application whose process owns the window in front, then its active window, then the
// focused control in it. Without a bus, or when nothing answers in time, the answer is no.
bool atspi_focus::is_password(pid_t pid, int budget_ms) {
    const QDeadlineTimer deadline(budget_ms);
    if (!connect_bus(deadline))
        return false;
    QDBusConnection bus(QStringLiteral("pastrel-atspi"));
    if (!bus.isConnected()) {
        // The bus has gone (its launcher ended): the next question looks for it again.
        QDBusConnection::disconnectFromBus(QStringLiteral("pastrel-atspi"));
        connected_ = false;
        return false;
    }
    if (deadline.hasExpired())
        return false;
    asker ask(bus, deadline);
    accessible desktop{QStringLiteral("org.a11y.atspi.Registry"), QLatin1String(root_path)};
    for (const accessible& app : ask.children(desktop)) {
        if (ask.out_of_time())
            return false;
        if (pid > 0 && ask.pid_of(app.service) != pid)
            continue;
        // The active window only: another window of the program keeps a focused control
        // of its own.
        int limit = 400;
        for (const accessible& w : ask.children(app)) {
            unsigned role = 0;
            if (has_state(ask.states(w), state_active) && find_focused(ask, w, limit, role))
                return role == role_password_text;
        }
    }
    return false;
}

}  // namespace pastrel
