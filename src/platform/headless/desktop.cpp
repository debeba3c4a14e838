/*
 * Plays the desktop role without a real desktop: queries answer from the scripted fields of
 * headless_platform, and actions are recorded there.
 */
#include <algorithm>

#include "platform/headless/headless_platform.h"

namespace pastrel {

window_handle headless_desktop::foreground_window() {
    return p_.foreground;
}

bool headless_desktop::is_desktop(window_handle w) {
    return w && w == p_.desktop;
}

bool headless_desktop::is_shell_or_own(window_handle w) {
    return w == p_.desktop || p_.shell_windows.count(w.id) != 0;
}

// A window that has closed cannot come to the front.
bool headless_desktop::bring_to_front(window_handle w) {
    // Recorded before the check, so refused attempts are seen too.
    p_.brought_to_front.push_back(w);
    if (!window_exists(w))
        return false;
    p_.foreground = w;
    return true;
}

// A window exists unless its number is 0 or is listed in closed_windows; a number not seen before
// counts as existing.
bool headless_desktop::window_exists(window_handle w) {
    return w && !p_.closed_windows.count(w.id);
}

bool headless_desktop::send_keys(const std::vector<key_action>& keys) {
    if (p_.refuse_keys)
        return false;
    p_.typed.insert(p_.typed.end(), keys.begin(), keys.end());
    return true;
}

window_handle headless_desktop::start_program(const std::string& path, show_mode mode) {
    p_.started_programs.push_back(path + (mode == show_mode::maximised ? " maximised" : " normal"));
    return p_.started_window;
}

bool headless_desktop::set_hotkey(const std::optional<hotkey>& key) {
    // The old combination goes first, so a refused one leaves nothing listened for. Passing no key
    // just stops listening and succeeds.
    p_.listening.reset();
    if (key &&
        std::find(p_.taken_hotkeys.begin(), p_.taken_hotkeys.end(), *key) != p_.taken_hotkeys.end())
        return false;
    p_.listening = key;
    return true;
}

}  // namespace pastrel
