#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "roles/platform.h"

struct _XDisplay;

namespace pastrel {

// The keysym of a key named as the settings write it ("Insert", "A", "F5", "/"); 0 for a
// name no key has.
unsigned long hotkey_keysym(const std::string& key);

// One global key combination, grabbed on the root window through a connection to the X
// server of its own, in every state of Num Lock and Caps Lock.
class x11_hotkey {
  public:
    x11_hotkey();
    ~x11_hotkey();
    x11_hotkey(const x11_hotkey&) = delete;
    x11_hotkey& operator=(const x11_hotkey&) = delete;

    bool available() const { return display_ != nullptr; }
    // The connection's socket, to watch for the key's presses; -1 without a display.
    int fd() const;
    // Grabs `key` instead of the one held before, or nothing; false when the keyboard
    // has no such key or another client holds the combination (then nothing is grabbed).
    bool set(const std::optional<hotkey>& key);
    // While paused, nothing is grabbed (a key field is recording a combination); set()
    // still answers whether the combination could be grabbed.
    void pause(bool paused);
    // Reads the events received; on_pressed runs once per press of the combination, with
    // the press's server time.
    void process_events();
    std::function<void(unsigned long time)> on_pressed;
    // Asks the window manager (`managed`) to activate the top-level window `w`, as the
    // answer to the last press, or gives it the input focus itself; does not wait.
    void activate(std::uintptr_t w, bool managed);

  private:
    struct grab {
        int keycode = 0;
        unsigned int modifiers = 0;
    };
    std::optional<grab> resolve(const hotkey& key);
    bool grab_key(const grab& g);
    void ungrab_key(const grab& g);
    unsigned int lock_modifiers() const;

    ::_XDisplay* display_ = nullptr;
    std::uintptr_t root_ = 0;
    std::optional<grab> grabbed_;  // held now
    std::optional<grab> wanted_;   // what the settings ask for, held unless paused
    std::optional<hotkey> wanted_key_;
    bool paused_ = false;
    unsigned int num_lock_ = 0;
    unsigned int super_ = 0;
    unsigned long last_time_ = 0;
};

}  // namespace pastrel
