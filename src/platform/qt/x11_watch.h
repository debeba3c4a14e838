#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "roles/types.h"

namespace pastrel {

// The keys typed in any program, heard through XInput2 raw key events on the root window of
// a connection to the X server of its own, and read as the keys and characters of the
// keyboard's current layout, group and modifiers (libxkbcommon's keymap and state, kept up to date
// from the server's XKB events, and its compose tables for dead keys). Nothing of what is
// typed is kept beyond the dead key that waits for its next key.
//
// The keys this program types itself are left out: the typing connection sets a property
// on a window of its own before its keys and deletes it after them (see
// mark_own_typing_x11). The server handles the fake keys of XTest within the request that
// sends them, so every key of that burst reaches this connection after the first property
// event and before the second one: keys between the two are not reported, and keys that
// other programs inject (xdotool, on-screen keyboards) still are.
class x11_watch {
  public:
    // Opens the connection and selects the events; `marker` is the window the typing
    // connection marks its keys on (0: none).
    explicit x11_watch(std::uintptr_t marker);
    // Deselects everything and closes the connection.
    ~x11_watch();
    void close();
    x11_watch(const x11_watch&) = delete;
    x11_watch& operator=(const x11_watch&) = delete;

    // False when there is no X server, or it lacks XInput 2 or XKB.
    bool available() const { return state_ != nullptr; }
    // The connection's socket, to watch for events; -1 when not available.
    int fd() const;
    // Reads every event received so far and reports the keys through on_key, in order:
    // from the socket too when `read_socket` (it is readable), else only those that Xlib
    // has queued already (call that before the event loop sleeps).
    void process_events(bool read_socket = true);
    std::function<void(const raw_key&)> on_key;

  private:
    struct xkb;
    bool open();
    bool load_keymap();
    void key_pressed(unsigned int keycode, unsigned long time);
    void key_released(unsigned int keycode, unsigned long time);

    void* display_ = nullptr;
    std::uintptr_t marker_ = 0;
    int xi_opcode_ = 0;
    int xkb_event_ = 0;
    std::uintptr_t own_typing_atom_ = 0;
    bool own_typing_ = false;  // between the marks of the program's own keys
    bool reading_ = false;
    // The server repeats a held key without raw events: the last key pressed that typed
    // something, since when it is down, and the delay before the server repeats it.
    unsigned int held_key_ = 0;
    unsigned long held_since_ = 0;
    unsigned long repeat_delay_ = 660;
    std::unique_ptr<xkb> state_;
};

// The window that marks the program's own keys, made on the typing connection `display`
// (unmapped, never shown).
std::uintptr_t make_typing_marker_x11(void* display);
// Marks the start (`start`) or the end of the keys the program types on `display`.
void mark_own_typing_x11(void* display, std::uintptr_t marker, bool start);

// The WM_CLASS instance and class names of the top-level window `w` (or of the client
// window inside it when `w` is the window manager's frame); empty when it has none.
std::vector<std::string> window_class_names_x11(void* display, std::uintptr_t w);

}  // namespace pastrel
