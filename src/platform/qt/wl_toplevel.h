#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct wl_seat;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace pastrel {

// The windows of every program as the compositor lists them to taskbars, with the one in
// front. A window is known by a number of its own, tagged so that it never equals an X11
// window's id.
class wl_toplevels {
  public:
    explicit wl_toplevels(zwlr_foreign_toplevel_manager_v1* manager);
    ~wl_toplevels();
    wl_toplevels(const wl_toplevels&) = delete;
    wl_toplevels& operator=(const wl_toplevels&) = delete;

    static bool is_native(std::uintptr_t id) { return (id & tag) != 0; }
    // The window in front, 0 when none is.
    std::uintptr_t front() const;
    bool exists(std::uintptr_t id) const { return windows_.count(id) != 0; }
    // The app_id of the window (its class for an X11 one), empty when unknown.
    std::string app_id(std::uintptr_t id) const;
    // Asks the compositor to bring the window to the front on the seat.
    void activate(std::uintptr_t id, wl_seat* seat);

    // Another window came to the front.
    std::function<void()> on_front_changed;

    // Called from the listeners.
    void add(zwlr_foreign_toplevel_handle_v1* h);
    struct window {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::string app_id;
        bool activated = false;
        bool pending_activated = false;
    };
    window* find(zwlr_foreign_toplevel_handle_v1* h);
    void settle(zwlr_foreign_toplevel_handle_v1* h);
    void remove(zwlr_foreign_toplevel_handle_v1* h);

  private:
    static constexpr std::uintptr_t tag = std::uintptr_t(1) << 40;
    zwlr_foreign_toplevel_manager_v1* manager_;
    std::map<std::uintptr_t, window> windows_;
    std::uintptr_t next_ = 1;
    std::uintptr_t front_ = 0;
};

}  // namespace pastrel
