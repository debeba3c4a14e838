#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "roles/types.h"

struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

namespace pastrel {

class wl_session;

// The clipboard of a Wayland session through the compositor's data-control protocol: what
// every program, native or on Xwayland, copies and pastes, whichever window is in front.
class wl_clipboard {
  public:
    // Needs the session's data-control manager and seat: available() tells.
    explicit wl_clipboard(wl_session& s);
    ~wl_clipboard();
    wl_clipboard(const wl_clipboard&) = delete;
    wl_clipboard& operator=(const wl_clipboard&) = delete;

    bool available() const { return device_ != nullptr; }
    unsigned long generation() const { return generation_; }
    bool has_text() const;
    std::string text();
    // Puts the formats there, with the program's own mark; false without the protocol.
    bool set(const std::vector<std::pair<std::string, std::string>>& formats);
    bool is_secret();
    bool is_own() const;
    clipboard_content save();
    // Waits, up to `ms`, until a program has read the content this program put there last
    // (at once when one has already).
    bool wait_read(int ms);

    // Another program put new content there.
    std::function<void()> on_changed;

    // Called from the listeners.
    struct offer {
        zwlr_data_control_offer_v1* handle = nullptr;
        std::vector<std::string> types;
    };
    void add_offer(zwlr_data_control_offer_v1* o);
    void add_type(zwlr_data_control_offer_v1* o, const char* type);
    void take_selection(zwlr_data_control_offer_v1* o);
    void send(zwlr_data_control_source_v1* src, const char* type, int fd);
    void cancel(zwlr_data_control_source_v1* src);

  private:
    std::string receive(const std::string& type);
    bool offers(const std::string& type) const;

    wl_session& s_;
    zwlr_data_control_device_v1* device_ = nullptr;
    std::vector<offer> pending_;  // introduced, not yet the selection
    offer current_;
    unsigned long generation_ = 0;
    zwlr_data_control_source_v1* source_ = nullptr;
    std::vector<std::pair<std::string, std::string>> served_;
    int reads_ = 0;  // requests answered for the current source
};

}  // namespace pastrel
