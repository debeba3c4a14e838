#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "roles/types.h"

namespace pastrel {

// The windows of other programs: which one is in front, bringing one there, the keys sent
// to it, the programs the user starts and the global hotkey.
class desktop {
  public:
    virtual ~desktop() = default;

    virtual window_handle foreground_window() = 0;
    // The shell's desktop, the taskbar, the tray or one of this program's own windows:
    // never a place to type into.
    virtual bool is_desktop(window_handle w) = 0;
    virtual bool is_shell_or_own(window_handle w) = 0;
    // Brings `w` to the front and waits (up to half a second) until it is there.
    virtual bool bring_to_front(window_handle w) = 0;
    // `w` is still there (not closed since it was seen).
    virtual bool window_exists(window_handle w) = 0;

    // Sends the keys to the window that has the keyboard focus; false when the system
    // refused them.
    virtual bool send_keys(const std::vector<key_action>& keys) = 0;
    // Starts a program; the started program's main window, once it is up, or unset. The
    // focus is the caller's to give.
    virtual window_handle start_program(const std::string& path, show_mode mode) = 0;

    // Listens for `key` whichever program is in front and calls on_hotkey when it is pressed;
    // nothing stops listening. False when another program holds the combination.
    virtual bool set_hotkey(const std::optional<hotkey>& key) = 0;

    // Another window came to the front.
    std::function<void()> on_foreground_changed;
    // The global hotkey was pressed.
    std::function<void()> on_hotkey;
};

}  // namespace pastrel
