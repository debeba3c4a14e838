#pragma once

#include <functional>
#include <string>
#include <vector>

#include "roles/types.h"

namespace pastrel {

// What the user types in other programs, for the abbreviations.
class keyboard_watch {
  public:
    virtual ~keyboard_watch() = default;

    // While on, every key the user presses in any program, and every mouse button going
    // down, is reported through on_typed as it comes, as read from the native event; the
    // backend decides nothing about it and keeps nothing of it. Keys the program sends
    // itself are not reported. Off stops all watching (no hook, no event selection). False
    // when the watcher could not be started.
    virtual bool watch(bool on) = 0;
    // The control with the keyboard focus in the window in front takes a password, as far as
    // the system can tell (false where it cannot).
    virtual bool focus_is_password() = 0;
    // Names of the program that owns `w`, to match a list of programs with: the executable's
    // name without ".exe" on Windows, the window's class and instance names on X11; empty
    // when unknown.
    virtual std::vector<std::string> program_names(window_handle w) = 0;

    // The watcher saw a key.
    std::function<void(const raw_key&)> on_typed;
};

}  // namespace pastrel
