#include "platform/qt/wl_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/qt/wl_session.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace pastrel {

namespace {

// The same marks the X11 clipboard carries: the program's own content, and a password
// manager's hint that a copy is secret.
const char* const own_marker = "application/x-pastrel-delivery";
const char* const secret_hint = "x-kde-passwordManagerHint";
const char* const text_types[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT",
                                  "STRING"};
// A format larger than this is left out of a saved clipboard.
const std::size_t largest_kept = 16u << 20;

wl_clipboard& board(void* data) {
    return *static_cast<wl_clipboard*>(data);
}

void on_offer_type(void* data, zwlr_data_control_offer_v1* o, const char* type) {
    board(data).add_type(o, type);
}
const zwlr_data_control_offer_v1_listener offer_listener = {on_offer_type};

void on_data_offer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* o) {
    board(data).add_offer(o);
}
void on_selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* o) {
    board(data).take_selection(o);
}
void on_finished(void*, zwlr_data_control_device_v1*) {}
// The primary selection is not the clipboard: its offers are let go at once.
void on_primary(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* o) {
    if (o)
        zwlr_data_control_offer_v1_destroy(o);
}
const zwlr_data_control_device_v1_listener device_listener = {on_data_offer, on_selection,
                                                              on_finished, on_primary};

void on_send(void* data, zwlr_data_control_source_v1* src, const char* type, int fd) {
    board(data).send(src, type, fd);
}
void on_cancelled(void* data, zwlr_data_control_source_v1* src) {
    board(data).cancel(src);
}
const zwlr_data_control_source_v1_listener source_listener = {on_send, on_cancelled};

// Reads a pipe to its end, for up to a second of silence; false when the writer stopped
// answering or sent more than is kept.
bool read_all(int fd, std::string& out) {
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            return false;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > largest_kept)
            return false;
    }
}

}  // namespace

wl_clipboard::wl_clipboard(wl_session& s) : s_(s) {
    if (!s_.data_control() || !s_.seat())
        return;
    // A reader that goes away in the middle of a paste must not end the program.
    signal(SIGPIPE, SIG_IGN);
    device_ = zwlr_data_control_manager_v1_get_data_device(s_.data_control(), s_.seat());
    zwlr_data_control_device_v1_add_listener(device_, &device_listener, this);
    // The first selection event tells what is there at the start.
    s_.roundtrip();
}

wl_clipboard::~wl_clipboard() {
    for (offer& o : pending_)
        zwlr_data_control_offer_v1_destroy(o.handle);
    if (current_.handle)
        zwlr_data_control_offer_v1_destroy(current_.handle);
    if (source_)
        zwlr_data_control_source_v1_destroy(source_);
    if (device_)
        zwlr_data_control_device_v1_destroy(device_);
}

void wl_clipboard::add_offer(zwlr_data_control_offer_v1* o) {
    pending_.push_back(offer{o, {}});
    zwlr_data_control_offer_v1_add_listener(o, &offer_listener, this);
}

void wl_clipboard::add_type(zwlr_data_control_offer_v1* o, const char* type) {
    for (offer& p : pending_) {
        if (p.handle == o)
            p.types.push_back(type);
    }
}

// Each new selection is a new content, the program's own included; only another
// program's is told.
void wl_clipboard::take_selection(zwlr_data_control_offer_v1* o) {
    if (current_.handle)
        zwlr_data_control_offer_v1_destroy(current_.handle);
    current_ = offer{};
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [o](const offer& p) { return p.handle == o; });
    if (it != pending_.end()) {
        current_ = *it;
        pending_.erase(it);
    }
    ++generation_;
    if (!is_own() && on_changed)
        on_changed();
}

bool wl_clipboard::offers(const std::string& type) const {
    return std::find(current_.types.begin(), current_.types.end(), type) != current_.types.end();
}

bool wl_clipboard::has_text() const {
    for (const char* t : text_types) {
        if (offers(t))
            return true;
    }
    return false;
}

bool wl_clipboard::is_own() const {
    return offers(own_marker) && source_;
}

std::string wl_clipboard::receive(const std::string& type) {
    if (is_own()) {
        for (const auto& [name, bytes] : served_) {
            if (name == type)
                return bytes;
        }
        return {};
    }
    int fds[2];
    if (!current_.handle || pipe2(fds, O_CLOEXEC) != 0)
        return {};
    zwlr_data_control_offer_v1_receive(current_.handle, type.c_str(), fds[1]);
    close(fds[1]);
    s_.flush();
    std::string out;
    if (!read_all(fds[0], out))
        out.clear();
    close(fds[0]);
    return out;
}

std::string wl_clipboard::text() {
    for (const char* t : text_types) {
        if (offers(t))
            return receive(t);
    }
    return {};
}

bool wl_clipboard::is_secret() {
    return offers(secret_hint) && receive(secret_hint) == "secret";
}

// Every format the content has, except the program's own mark; one that does not arrive
// whole in time is named as left out.
clipboard_content wl_clipboard::save() {
    clipboard_content c;
    for (const std::string& type : current_.types) {
        if (type == own_marker)
            continue;
        std::string bytes = receive(type);
        if (bytes.empty() && !is_own())
            c.left_out.push_back(type);
        else
            c.formats.emplace_back(type, std::move(bytes));
    }
    return c;
}

bool wl_clipboard::set(const std::vector<std::pair<std::string, std::string>>& formats) {
    if (!device_)
        return false;
    if (source_)
        zwlr_data_control_source_v1_destroy(source_);
    source_ = nullptr;
    served_ = formats;
    reads_ = 0;
    if (formats.empty()) {
        zwlr_data_control_device_v1_set_selection(device_, nullptr);
        return s_.roundtrip();
    }
    source_ = zwlr_data_control_manager_v1_create_data_source(s_.data_control());
    zwlr_data_control_source_v1_add_listener(source_, &source_listener, this);
    for (const auto& [name, bytes] : served_)
        zwlr_data_control_source_v1_offer(source_, name.c_str());
    zwlr_data_control_source_v1_offer(source_, own_marker);
    served_.emplace_back(own_marker, "1");
    zwlr_data_control_device_v1_set_selection(device_, source_);
    // The compositor's answer makes the new content current before the caller looks.
    bool ok = s_.roundtrip() && is_own();
    return ok;
}

// A request for the mark is no program reading the content; one for the content is.
void wl_clipboard::send(zwlr_data_control_source_v1* src, const char* type, int fd) {
    if (src == source_) {
        for (const auto& [name, bytes] : served_) {
            if (name != type)
                continue;
            if (name != own_marker)
                ++reads_;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            std::size_t done = 0;
            while (done < bytes.size()) {
                ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            break;
        }
    }
    close(fd);
}

// Another program's copy replaced the content (a source given up here gets no events).
void wl_clipboard::cancel(zwlr_data_control_source_v1* src) {
    if (src != source_)
        return;
    zwlr_data_control_source_v1_destroy(source_);
    source_ = nullptr;
}

bool wl_clipboard::wait_read(int ms) {
    return s_.wait_until([&] { return reads_ > 0 || !source_; }, ms) && reads_ > 0;
}

}  // namespace pastrel
