#include "platform/headless/headless_platform.h"

namespace pastrel {

bool headless_keyboard_watch::watch(bool on) {
    p_.watching = on && !p_.refuse_watch;
    return !on || !p_.refuse_watch;
}

bool headless_keyboard_watch::focus_is_password() {
    return p_.password_focus;
}

std::vector<std::string> headless_keyboard_watch::program_names(window_handle w) {
    auto it = p_.program_names.find(w.id);
    return it == p_.program_names.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace pastrel
