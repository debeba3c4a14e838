#include "forms/text.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wl_keyboard.h"
#include "platform/qt/x11_keys.h"
#include "platform/qt/x11_watch.h"

#include <qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdint>

// Xlib after Qt: its macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

namespace pastrel {

// Paste It: the clipboard kept and given back around a paste key.

namespace {

// The marker of the program's own clipboard content, as set_text sets it.
const char* const own_marker = "application/x-pastrel-delivery";
const char* const secret_hint = "x-kde-passwordManagerHint";

// Terminals by the class or instance name of their window. Their Ctrl+V is a control
// character for the program running inside; Shift+Insert pastes.
bool is_terminal_name(std::string name) {
    static const char* const terminals[] = {"xterm",
                                            "uxterm",
                                            "urxvt",
                                            "rxvt",
                                            "st",
                                            "st-256color",
                                            "alacritty",
                                            "kitty",
                                            "gnome-terminal",
                                            "gnome-terminal-server",
                                            "konsole",
                                            "xfce4-terminal",
                                            "terminator",
                                            "tilix",
                                            "foot",
                                            "footclient",
                                            "lxterminal",
                                            "mate-terminal",
                                            "qterminal",
                                            "terminology",
                                            "sakura",
                                            "wezterm",
                                            "org.wezfurlong.wezterm",
                                            "eterm",
                                            "aterm",
                                            "kgx",
                                            "org.gnome.console"};
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* t : terminals) {
        if (name == t)
            return true;
    }
    return false;
}

bool class_is_terminal(Display* d, Window w) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return false;
    bool terminal = (hint.res_name && is_terminal_name(hint.res_name)) ||
                    (hint.res_class && is_terminal_name(hint.res_class));
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return terminal;
}

// The window in front is a terminal: the active window, or the window with the focus and
// its parents up to the root, whichever names its class first.
bool front_is_terminal(Display* d, Window active) {
    XClassHint hint{};
    if (active && XGetClassHint(d, active, &hint)) {
        XFree(hint.res_name);
        XFree(hint.res_class);
        return class_is_terminal(d, active);
    }
    Window w = None;
    int revert = 0;
    XGetInputFocus(d, &w, &revert);
    for (int depth = 0; w != None && w != PointerRoot && depth < 16; ++depth) {
        if (XGetClassHint(d, w, &hint)) {
            XFree(hint.res_name);
            XFree(hint.res_class);
            return class_is_terminal(d, w);
        }
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        w = parent;
    }
    return false;
}

// The names under which the pasted text is served; a request for one of them is a program
// reading the text, and Qt answers each.
const char* const text_targets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT",
                                    "text/plain"};

// Sees the requests that reach the program's selection owner on Qt's own connection, before
// Qt answers them. Only a request for the text counts as its reading: a window may ask
// first for the list of targets, the time of ownership or a format of its own toolkit (a
// GtkTextView asks for GTK_TEXT_BUFFER_CONTENTS), and reads the text after that.
class selection_read_filter : public QAbstractNativeEventFilter {
  public:
    selection_read_filter(Display* d,
                          bool primary_too,
                          std::function<void(xcb_window_t requestor)> on_read)
        : clipboard_(atom(d, "CLIPBOARD")),
          primary_(primary_too ? XA_PRIMARY : clipboard_),
          on_read_(std::move(on_read)) {
        for (const char* name : text_targets)
            text_.push_back(atom(d, name));
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
        bool ours = r->selection == clipboard_ || r->selection == primary_;
        bool text = std::find(text_.begin(), text_.end(), r->target) != text_.end();
        if (ours && text && on_read_)
            on_read_(r->requestor);
        return false;  // Qt answers it
    }

  private:
    static xcb_atom_t atom(Display* d, const char* name) {
        return static_cast<xcb_atom_t>(XInternAtom(d, name, False));
    }
    xcb_atom_t clipboard_;
    xcb_atom_t primary_;
    std::vector<xcb_atom_t> text_;
    std::function<void(xcb_window_t)> on_read_;
};

// The X server hands each client its window ids from a range of its own: the bits above
// the mask name the client.
std::uint32_t client_of(std::uint32_t window) {
    static const std::uint32_t mask = [] {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        return c ? xcb_get_setup(c)->resource_id_mask : 0x1fffffu;
    }();
    return window & ~mask;
}

// Every format of content that Qt holds but the program's mark, under the names that
// restore takes.
clipboard_content content_of(const QMimeData* m) {
    clipboard_content c;
    if (!m || (m->hasFormat(QString::fromLatin1(secret_hint)) &&
               m->data(QString::fromLatin1(secret_hint)).trimmed() == "secret"))
        return c;
    for (const QString& f : m->formats()) {
        if (f == QLatin1String("text/plain"))
            c.formats.emplace_back("UTF8_STRING", m->text().toStdString());
        else if (f != QLatin1String(own_marker))
            c.formats.emplace_back(f.toStdString(), m->data(f).toStdString());
    }
    return c;
}

// The text as a paste serves it: one LF for each line break, as X programs expect (a
// terminal turns each LF of a paste into Return, so a CR LF would give two), and under the
// name GTK asks for first as well as the X names Qt gives a text.
QMimeData* paste_data(const QString& text) {
    QByteArray utf8 = QByteArray::fromStdString(lf_line_breaks(text.toStdString()));
    auto* m = new QMimeData;
    m->setText(QString::fromUtf8(utf8));
    m->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
    m->setData(QString::fromLatin1(own_marker), QByteArray("1"));
    return m;
}

QByteArray bytes_of(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// Another program's content is read through the clipboard reader, every target of content
// it offers (images too); the program's own content (a paste given back earlier) Qt holds
// itself. A read that does not end in time keeps nothing, and says so.
clipboard_content qt_clipboard::save() {
    if (p_.wl_clip_)
        return p_.wl_clip_->save();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!p_.clip_reader_ || clipboard->ownsClipboard())
        return content_of(clipboard->mimeData());
    unsigned generation = ++p_.clip_generation_;
    clip_snapshot snap = p_.clip_reader_->read_formats_now(generation, 3000);
    clipboard_content c;
    if (snap.generation != generation) {
        c.left_out.push_back("TARGETS");
        return c;
    }
    c.formats = std::move(snap.formats);
    c.left_out = std::move(snap.left_out);
    snap.formats.clear();
    snap.left_out.clear();
    // The read is what the clipboard holds now; the reader's late report of it is no change.
    p_.clip_ = std::move(snap);
    return c;
}

// The plain text is given to Qt as text, which answers every X name of it (UTF8_STRING,
// STRING, TEXT) and serves the monitor; the other targets go back byte for byte under their
// own names. The program owns the content from now on, so it stays there when the program
// that first held it has ended.
bool qt_clipboard::restore(const clipboard_content& content) {
    if (p_.wl_clip_)
        return p_.wl_clip_->set(content.formats);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (p_.paste_primary_) {
        p_.paste_primary_ = false;
        if (clipboard->ownsSelection())
            clipboard->clear(QClipboard::Selection);
    }
    // Empty content leaves the clipboard holding nothing but the program's mark, so that
    // giving it back is no change the monitor hears of, as with any other content.
    auto* m = new QMimeData;
    const std::string* utf8 = nullptr;
    const std::string* latin1 = nullptr;
    for (const auto& [name, bytes] : content.formats) {
        if (name == "UTF8_STRING" || name == "text/plain;charset=utf-8")
            utf8 = utf8 ? utf8 : &bytes;
        else if (name == "STRING" || name == "TEXT")
            latin1 = latin1 ? latin1 : &bytes;
        else if (name != "text/plain")
            m->setData(QString::fromStdString(name), bytes_of(bytes));
    }
    for (const auto& [name, bytes] : content.formats) {
        if (name == "text/plain" && !utf8)
            utf8 = &bytes;
    }
    if (utf8)
        m->setText(QString::fromUtf8(bytes_of(*utf8)));
    else if (latin1)
        m->setText(QString::fromLatin1(bytes_of(*latin1)));
    m->setData(QString::fromLatin1(own_marker), QByteArray("1"));
    clipboard->setMimeData(m, QClipboard::Clipboard);
    return clipboard->ownsClipboard();
}

// Most terminals paste the primary selection on Shift+Insert, so for a terminal in front the
// text is there too, until the clipboard is given back.
bool qt_clipboard::set_paste_text(const std::string& text) {
    // In a Wayland session the compositor's clipboard holds it, as for any delivery.
    if (p_.wl_clip_)
        return set_text(text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString t = QString::fromStdString(text);
    clipboard->setMimeData(paste_data(t), QClipboard::Clipboard);
    if (p_.desktop_.available() &&
        front_is_terminal(static_cast<Display*>(p_.desktop_.display()),
                          static_cast<Window>(p_.desktop_.active_window().id))) {
        clipboard->setMimeData(paste_data(t), QClipboard::Selection);
        p_.paste_primary_ = true;
    }
    // The X server hands the selection over at once; when it did not, nothing was put there.
    return clipboard->ownsClipboard();
}

// The requests for the text reach Qt's connection; a filter sees them there while a loop
// of their own keeps the program answering.
bool qt_clipboard::paste_and_wait(int timeout_ms) {
    if (p_.wl_clip_)
        return paste_and_wait_wl(timeout_ms);
    if (!p_.desktop_.available())
        return false;
    auto* d = static_cast<Display*>(p_.desktop_.display());
    bool terminal = front_is_terminal(d, static_cast<Window>(p_.desktop_.active_window().id));
    // Requests already waiting (a clipboard manager that reads every new content) are
    // answered before the watch begins.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QEventLoop loop;
    bool read = false;
    auto finish = [&] {
        if (read)
            return;
        read = true;
        // Qt answers the request first, then the loop ends.
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    };
    // A request from the program of the window in front is its paste. Another program may
    // be a clipboard manager that reads every new content, or the target reading through a
    // connection of its own (Wine does): its request counts once the target has had a
    // moment to ask for itself.
    const std::uint32_t front = static_cast<std::uint32_t>(p_.desktop_.active_window().id);
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, &loop, finish);
    selection_read_filter filter(d, p_.paste_primary_, [&](xcb_window_t requestor) {
        if (!front || client_of(requestor) == client_of(front))
            finish();
        else if (!grace.isActive())
            grace.start(150);
    });
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    // The paste key is the program's own typing: the keyboard watcher leaves it out.
    const bool marked = p_.watch_ && p_.typing_marker_;
    if (marked)
        mark_own_typing_x11(p_.desktop_.display(), p_.typing_marker_, true);
    bool pressed = press_paste_x11(d, terminal);
    if (marked)
        mark_own_typing_x11(p_.desktop_.display(), p_.typing_marker_, false);
    if (!pressed) {
        QCoreApplication::instance()->removeNativeEventFilter(&filter);
        return false;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeout_ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    // The answer leaves with the next flush of Qt's connection.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return read;
}

// In a Wayland session the paste key goes to the window in front through the compositor
// (a native one) or XTest (an Xwayland one), and the text counts as read once a program
// asked the compositor for it.
bool qt_clipboard::paste_and_wait_wl(int timeout_ms) {
    bool pressed = false;
    if (p_.native_front() && p_.wl_->keyboard_manager()) {
        pressed = press_paste_wl(
            *p_.wl_, is_terminal_name(p_.wl_->toplevels()->app_id(p_.wl_->toplevels()->front())));
    } else if (p_.desktop_.available()) {
        auto* d = static_cast<Display*>(p_.desktop_.display());
        pressed = press_paste_x11(
            d, front_is_terminal(d, static_cast<Window>(p_.desktop_.active_window().id)));
    }
    return pressed && p_.wl_clip_->wait_read(timeout_ms);
}

// The content whose offer has been read: a newer one is reported once its offer is known.
unsigned long qt_clipboard::generation() {
    if (p_.wl_clip_)
        return p_.wl_clip_->generation();
    return p_.clip_.generation;
}

bool qt_clipboard::has_text() {
    if (p_.wl_clip_)
        return p_.wl_clip_->has_text();
    return p_.clip_.has_text;
}

bool qt_clipboard::text_ready() {
    if (p_.wl_clip_)
        return true;
    if (p_.clip_.text_read || !p_.clip_.has_text || !p_.clip_reader_)
        return true;
    if (p_.clip_.generation == p_.clip_generation_)
        p_.clip_reader_->read(p_.clip_.generation, true);
    return false;
}

std::string qt_clipboard::text() {
    if (p_.wl_clip_)
        return p_.wl_clip_->text();
    return p_.clip_.text;
}

bool qt_clipboard::set_text(const std::string& text) {
    if (p_.wl_clip_)
        return p_.wl_clip_->set({{"text/plain;charset=utf-8", text},
                                 {"UTF8_STRING", text},
                                 {"text/plain", text},
                                 {"TEXT", text},
                                 {"STRING", text}});
    auto* m = new QMimeData;
    m->setText(QString::fromStdString(text));
    m->setData(QString::fromLatin1(own_marker), QByteArray("1"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(m);
    // The X server hands the selection over at once; when it did not, nothing was put there.
    return clipboard->ownsClipboard();
}

bool qt_clipboard::is_secret() {
    if (p_.wl_clip_)
        return p_.wl_clip_->is_secret();
    return p_.clip_.secret;
}

bool qt_clipboard::is_own() {
    if (p_.wl_clip_)
        return p_.wl_clip_->is_own();
    return p_.clip_.own;
}

}  // namespace pastrel
