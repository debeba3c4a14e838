#include "platform/qt/qt_platform.h"

namespace pastrel {

// The keyboard watcher for abbreviations.

bool qt_platform::watch_keyboard(bool on) {
    return !on;
}

bool qt_platform::focus_is_password() {
    return false;
}

std::vector<std::string> qt_platform::window_program_names(window_handle) {
    return {};
}

}  // namespace pastrel
