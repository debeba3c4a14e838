#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/wl_toplevel.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_keyboard;
struct zwp_virtual_keyboard_manager_v1;
struct zwlr_data_control_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace pastrel {

// A connection of the program's own to the Wayland compositor named by WAYLAND_DISPLAY,
// whichever Qt platform draws the windows, with the globals the native paths use. Its
// events are read by whoever owns it, from fd(), through dispatch().
class wl_session {
  public:
    // Connects when WAYLAND_DISPLAY is set; connected() tells whether that worked.
    wl_session();
    ~wl_session();
    wl_session(const wl_session&) = delete;
    wl_session& operator=(const wl_session&) = delete;

    bool connected() const { return display_ != nullptr; }
    int fd() const;
    // Reads and handles the events that wait, without blocking; false once the
    // compositor has gone.
    bool dispatch();
    // Sends the requests made so far and waits until the compositor has handled them.
    bool roundtrip();
    void flush();
    // Handles events as they come until `done` holds, for up to `ms`; false on time out.
    bool wait_until(const std::function<bool()>& done, int ms);

    wl_display* display() const { return display_; }
    wl_seat* seat() const { return seat_; }
    zwp_virtual_keyboard_manager_v1* keyboard_manager() const { return keyboards_; }
    zwlr_data_control_manager_v1* data_control() const { return data_control_; }
    // The windows of all programs, where the compositor lists them; null elsewhere.
    wl_toplevels* toplevels() const { return toplevel_list_.get(); }
    // The keymap the seat's keyboard has, as the compositor hands it to every client, in
    // the XKB text form; empty until known.
    const std::string& seat_keymap() const { return seat_keymap_; }
    // While the program types, the keymaps the compositor hands out are its own.
    bool typing = false;

    // Called from the registry and keyboard listeners.
    void add_global(wl_registry* r,
                    std::uint32_t name,
                    const char* interface,
                    std::uint32_t version);
    void take_keymap(std::uint32_t format, int fd, std::uint32_t size);
    void seat_capabilities(std::uint32_t caps);

  private:
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    ::wl_keyboard* keyboard_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards_ = nullptr;
    zwlr_data_control_manager_v1* data_control_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* toplevels_ = nullptr;
    std::unique_ptr<wl_toplevels> toplevel_list_;
    std::string seat_keymap_;
};

}  // namespace pastrel
