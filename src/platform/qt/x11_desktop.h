#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "roles/platform.h"

struct _XDisplay;

namespace pastrel {

// The window `w` of the Xlib display `display` has not been destroyed.
bool x11_window_exists(void* display, unsigned long w);

// The other programs' windows, seen through a connection to the X server of our own:
// the active window, window types, activation, and the tray host's comings and goings.
class x11_desktop {
  public:
    x11_desktop();
    ~x11_desktop();
    x11_desktop(const x11_desktop&) = delete;
    x11_desktop& operator=(const x11_desktop&) = delete;

    // False when there is no X server (a pure Wayland session, the offscreen platform).
    bool available() const { return display_ != nullptr; }
    void* display() const { return display_; }
    // The connection's socket, to watch for events; -1 without a display.
    int fd() const;
    // Handles every event already received; call when fd() is readable and before the
    // event loop sleeps.
    void process_events();
    std::function<void()> on_active_changed;
    std::function<void()> on_tray_host_changed;

    // _NET_ACTIVE_WINDOW, or the top-level window holding the input focus when no window
    // manager keeps that property.
    window_handle active_window();
    // The window manager publishes _NET_ACTIVE_WINDOW, so changes arrive as events.
    bool tracks_active_window();
    // A window manager names an active window (under Xwayland: an X11 window is in front).
    bool active_window_set() { return tracks_active_window() && active_window(); }
    window_handle root_window() const { return window_handle{root_}; }
    bool is_desktop(window_handle w);
    // The desktop, a dock or panel, the tray host, or a window of this process or of the
    // given own window ids.
    bool is_shell_or_own(window_handle w, const std::set<std::uintptr_t>& own);
    // Asks the window manager to activate `w` (or focuses it directly without one) and
    // waits up to half a second until it is the active window.
    bool bring_to_front(window_handle w);
    // `w` has not been destroyed.
    bool window_exists(window_handle w);
    // Asks the window manager to maximise the top-level window `w` (both directions).
    void maximise(std::uintptr_t w);
    // Keeps a window of this program out of the taskbar and the pager; call before it is
    // first shown.
    void skip_taskbar(std::uintptr_t w);
    // The managed top-level windows (the client list, or the root's mapped children).
    std::vector<std::uintptr_t> top_level_windows();
    pid_t window_pid(std::uintptr_t w);

  private:
    std::uintptr_t atom(const char* name);
    bool read_cardinal(std::uintptr_t w, std::uintptr_t prop, unsigned long& out);
    std::vector<unsigned long> read_atoms(std::uintptr_t w, std::uintptr_t prop);
    std::uintptr_t top_level_of(std::uintptr_t w);
    std::uintptr_t tray_owner();

    ::_XDisplay* display_ = nullptr;
    std::uintptr_t root_ = 0;
    std::uintptr_t tray_selection_ = 0;
};

}  // namespace pastrel
