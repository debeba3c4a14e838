#include "platform/qt/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pastrel {

namespace {

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string latin1_to_utf8(const std::string& in) {
    std::string out;
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

}  // namespace

x11_clipboard_reader::x11_clipboard_reader(int timeout_ms) : timeout_ms_(timeout_ms) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return;
    display_ = d;
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWEventMask, &attrs);
    XFlush(d);
    thread_ = std::thread([this] { run(); });
}

x11_clipboard_reader::~x11_clipboard_reader() {
    if (!display_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    XDestroyWindow(dpy(display_), window_);
    XCloseDisplay(dpy(display_));
}

void x11_clipboard_reader::read(unsigned generation, bool with_text) {
    if (!display_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (wanted_ != generation) {
            wanted_ = generation;
            wanted_text_ = false;
        }
        wanted_text_ = wanted_text_ || with_text;
    }
    wake_.notify_all();
}

clip_snapshot x11_clipboard_reader::read_now(unsigned generation, int wait_ms, bool with_text) {
    read(generation, with_text);
    std::unique_lock<std::mutex> lock(mutex_);
    auto read_whole = [&] { return done_ == generation && (done_text_ || !with_text); };
    wake_.wait_for(lock, std::chrono::milliseconds(wait_ms),
                   [&] { return read_whole() || !display_; });
    return read_whole() ? last_ : clip_snapshot{};
}

clip_snapshot x11_clipboard_reader::read_formats_now(unsigned generation, int wait_ms) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        formats_for_ = generation;
    }
    return read_now(generation, wait_ms, true);
}

bool x11_clipboard_reader::want_formats_of(unsigned generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    return formats_for_ == generation;
}

bool x11_clipboard_reader::superseded(unsigned generation) {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_ || wanted_ != generation;
}

void x11_clipboard_reader::run() {
    for (;;) {
        unsigned generation;
        bool with_text;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock,
                       [&] { return stop_ || wanted_ != done_ || (wanted_text_ && !done_text_); });
            if (stop_)
                return;
            generation = wanted_;
            with_text = wanted_text_;
        }
        clip_snapshot snap = fetch(generation, with_text);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A read given up for a newer one reports nothing; the newer one follows.
            if (stop_)
                return;
            if (wanted_ != generation)
                continue;
            done_ = generation;
            done_text_ = with_text;
            last_ = snap;
        }
        wake_.notify_all();
        if (on_read)
            on_read(snap);
    }
}

// Waits for the next event of `type` for the reader's window; false when the owner did
// not send it in time or a newer read was asked for meanwhile.
bool x11_clipboard_reader::wait_for(int type,
                                    void* event,
                                    unsigned generation,
                                    long long deadline) {
    Display* d = dpy(display_);
    XEvent& e = *static_cast<XEvent*>(event);
    for (;;) {
        while (XPending(d)) {
            XNextEvent(d, &e);
            if (e.type == type && e.xany.window == window_)
                return true;
        }
        if (superseded(generation) || now_ms() >= deadline)
            return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, 20);
    }
}

// Asks the owner for `target` and reads the answer, also when it comes in pieces (INCR).
// False when the owner refuses, does not answer in time, answers in items of another size
// than `format_bits`, or sends more than `limit` bytes.
bool x11_clipboard_reader::convert(unsigned generation,
                                   unsigned long target,
                                   std::string& out,
                                   unsigned long& type,
                                   int format_bits,
                                   std::size_t limit) {
    Display* d = dpy(display_);
    // A property of its own per read, so that a late answer to a read given up is not
    // taken for the answer to the next one.
    char name[32];
    std::snprintf(name, sizeof name, "PASTREL_CLIP_%u", generation % 4);
    Atom prop = XInternAtom(d, name, False);
    Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    Atom incr = XInternAtom(d, "INCR", False);
    XDeleteProperty(d, window_, prop);
    XConvertSelection(d, clipboard, target, prop, window_, CurrentTime);
    XEvent e;
    for (;;) {
        if (!wait_for(SelectionNotify, &e, generation, now_ms() + timeout_ms_))
            return false;
        if (e.xselection.selection == clipboard && e.xselection.target == target &&
            (e.xselection.property == prop || e.xselection.property == None))
            break;
    }
    if (e.xselection.property == None)
        return false;
    // Reads the whole property and deletes it, which also asks an INCR owner for more.
    bool wrong_size = false;
    auto take = [&](std::string& into, Atom& got_type) {
        long offset = 0;
        for (;;) {
            Atom actual = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, window_, prop, offset, 1 << 16, False, AnyPropertyType,
                                   &actual, &format, &count, &after, &data) != Success)
                return false;
            got_type = actual;
            // Xlib hands 32-bit items over as longs; the offset counts the server's 32-bit units.
            std::size_t unit = format == 32 ? sizeof(long) : format / 8;
            if (data) {
                if (format == format_bits || actual == incr)
                    into.append(reinterpret_cast<char*>(data), count * unit);
                else if (actual != None)
                    wrong_size = true;
                XFree(data);
            }
            if (into.size() > limit && actual != incr)
                return false;
            offset += static_cast<long>(count * static_cast<unsigned long>(format / 8) / 4);
            if (after == 0)
                break;
        }
        XDeleteProperty(d, window_, prop);
        XFlush(d);
        return true;
    };
    std::string first;
    Atom got = None;
    if (!take(first, got))
        return false;
    if (got != incr) {
        out = std::move(first);
        type = got;
        return !wrong_size;
    }
    // The owner announces the size of what it will send in pieces (a lower bound).
    long announced = 0;
    if (first.size() >= sizeof announced)
        std::memcpy(&announced, first.data(), sizeof announced);
    if (announced > 0 && static_cast<unsigned long>(announced) > limit)
        return false;
    out.clear();
    for (;;) {
        long long deadline = now_ms() + timeout_ms_;
        for (;;) {
            if (!wait_for(PropertyNotify, &e, generation, deadline))
                return false;
            if (e.xproperty.atom == prop && e.xproperty.state == PropertyNewValue)
                break;
        }
        std::string piece;
        if (!take(piece, got))
            return false;
        if (piece.empty())
            break;
        out += piece;
        if (out.size() > limit)
            return false;
    }
    type = got;
    return !wrong_size;
}

namespace {

// The targets that carry content, kept to be given back: all but those that describe the
// selection or ask its owner to act (ICCCM's list), and those that name a server resource
// (a pixmap), which ends with its owner. The marker of this program's own content is left
// out; the content given back gets one of its own.
bool is_content_target(const std::string& name) {
    static const char* const not_content[] = {"TARGETS",
                                              "MULTIPLE",
                                              "TIMESTAMP",
                                              "SAVE_TARGETS",
                                              "DELETE",
                                              "INSERT_SELECTION",
                                              "INSERT_PROPERTY",
                                              "LENGTH",
                                              "LIST_LENGTH",
                                              "PIXMAP",
                                              "BITMAP",
                                              "DRAWABLE",
                                              "COLORMAP",
                                              "FOREGROUND",
                                              "BACKGROUND",
                                              "CLIENT_WINDOW",
                                              "HOST_NAME",
                                              "IP_ADDRESS",
                                              "DECNET_ADDRESS",
                                              "OWNER_OS",
                                              "PROCESS",
                                              "TASK",
                                              "USER",
                                              "NAME",
                                              "CLASS",
                                              "MODULE",
                                              "LINE_NUMBER",
                                              "CHARACTER_POSITION",
                                              "SPAN",
                                              "application/x-pastrel-delivery"};
    for (const char* n : not_content) {
        if (name == n)
            return false;
    }
    return !name.empty();
}

}  // namespace

// Each target of content in turn, within twice the reader's limit in all and within
// kept_formats_limit bytes: what an owner answers too slowly, or beyond the limit, is
// named in `left_out`, so that nothing is lost without a word.
void x11_clipboard_reader::fetch_formats(unsigned generation,
                                         const std::vector<unsigned long>& targets,
                                         clip_snapshot& snap) {
    Display* d = dpy(display_);
    long long deadline = now_ms() + 2LL * timeout_ms_;
    std::size_t kept = 0;
    for (unsigned long t : targets) {
        char* raw_name = XGetAtomName(d, t);
        if (!raw_name)
            continue;
        std::string name = raw_name;
        XFree(raw_name);
        if (!is_content_target(name))
            continue;
        bool seen = false;
        for (const auto& f : snap.formats)
            seen = seen || f.first == name;
        for (const auto& f : snap.left_out)
            seen = seen || f == name;
        if (seen)
            continue;
        std::string bytes;
        unsigned long type = 0;
        if (now_ms() < deadline && !superseded(generation) &&
            convert(generation, t, bytes, type, 8, kept_formats_limit - kept)) {
            kept += bytes.size();
            snap.formats.emplace_back(name, std::move(bytes));
        } else {
            snap.left_out.push_back(name);
        }
    }
}

// The owner's TARGETS tell whether it holds a text, a secret or this program's own
// delivery; the text itself, which may be megabytes, is read only when asked for.
clip_snapshot x11_clipboard_reader::fetch(unsigned generation, bool with_text) {
    Display* d = dpy(display_);
    clip_snapshot snap;
    snap.generation = generation;
    bool want_formats = want_formats_of(generation);
    with_text = with_text || want_formats;
    // Whatever this read finds is all there is to read of the content.
    snap.text_read = with_text;
    if (XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False)) == None)
        return snap;
    std::string raw;
    unsigned long type = 0;
    if (!convert(generation, XInternAtom(d, "TARGETS", False), raw, type, 32)) {
        // An owner that does not say what it holds: a read of every format keeps nothing.
        if (want_formats)
            snap.left_out.push_back("TARGETS");
        return snap;
    }
    std::vector<Atom> targets(raw.size() / sizeof(Atom));
    std::copy(raw.begin(), raw.begin() + static_cast<long>(targets.size() * sizeof(Atom)),
              reinterpret_cast<char*>(targets.data()));
    auto offered = [&](const char* name) -> Atom {
        Atom a = XInternAtom(d, name, True);
        for (Atom t : targets) {
            if (a != None && t == a)
                return a;
        }
        return None;
    };
    Atom utf8 = offered("UTF8_STRING");
    if (utf8 == None)
        utf8 = offered("text/plain;charset=utf-8");
    Atom latin1 = offered("STRING");
    if (latin1 == None)
        latin1 = offered("text/plain");
    if (utf8 == None && latin1 == None && !want_formats)
        return snap;
    snap.has_text = utf8 != None || latin1 != None;
    snap.own = offered("application/x-pastrel-delivery") != None;
    if (Atom hint = offered("x-kde-passwordManagerHint")) {
        std::string value;
        if (!convert(generation, hint, value, type, 8))
            return snap;  // no answer: nothing is read that might be a secret
        while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
            value.pop_back();
        if (value == "secret") {
            snap.secret = true;
            return snap;
        }
    }
    if (want_formats)
        fetch_formats(generation, targets, snap);
    if (!snap.has_text || !with_text)
        return snap;
    std::string text;
    if (utf8 != None && convert(generation, utf8, text, type, 8)) {
        snap.text = std::move(text);
    } else if (latin1 != None && convert(generation, latin1, text, type, 8)) {
        snap.text = latin1_to_utf8(text);
    } else {
        snap.has_text = false;  // the owner did not answer in time: given up
    }
    return snap;
}

}  // namespace pastrel
