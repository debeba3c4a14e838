#include "platform/win32/win32_platform.h"

namespace pastrel {

// The keyboard watcher for abbreviations.

bool win32_platform::watch_keyboard(bool on) {
    return !on;
}

bool win32_platform::focus_is_password() {
    return false;
}

std::vector<std::string> win32_platform::window_program_names(window_handle) {
    return {};
}

}  // namespace pastrel
