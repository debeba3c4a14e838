#include <windows.h>

#include <string>

#include "platform/win32/hotkey_keys.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

namespace {

// The one hotkey of the program, on its hidden window.
constexpr int hotkey_id = 1;

}  // namespace

// The hotkey belongs to the hidden window, so WM_HOTKEY arrives there whichever window is
// in front. A held key does not repeat it.
bool win32_platform::set_hotkey(const std::optional<hotkey>& key) {
    if (hotkey_registered_) {
        UnregisterHotKey(tray_hwnd_, hotkey_id);
        hotkey_registered_ = false;
    }
    if (!key)
        return true;
    UINT vk = hotkey_virtual_key(key->key);
    if (vk == 0)
        return false;
    UINT mods = MOD_NOREPEAT;
    if (key->ctrl)
        mods |= MOD_CONTROL;
    if (key->alt)
        mods |= MOD_ALT;
    if (key->shift)
        mods |= MOD_SHIFT;
    if (key->win)
        mods |= MOD_WIN;
    // Fails with ERROR_HOTKEY_ALREADY_REGISTERED when another program holds it.
    hotkey_registered_ = RegisterHotKey(tray_hwnd_, hotkey_id, mods, vk) != FALSE;
    return hotkey_registered_;
}

// The window in front when the key was pressed is the picker's target: the picker itself
// takes the foreground right after.
void win32_platform::hotkey_pressed() {
    // An open popup menu keeps the keyboard: a picker opened now would come up under it and
    // the letters meant for its search box would choose menu entries. The menu closes
    // first, and the picker opens once popup_menu has returned (see there).
    if (in_popup_) {
        hotkey_after_popup_ = true;
        EndMenu();
        return;
    }
    HWND front = GetForegroundWindow();
    report_foreground(front);
    hotkey_front_ = front;
    try {
        if (on_hotkey)
            on_hotkey();
    } catch (...) {
        hotkey_front_ = nullptr;
        throw;
    }
    hotkey_front_ = nullptr;
}

void win32_platform::press_hotkey_later() {
    PostMessageW(tray_hwnd_, WM_HOTKEY, hotkey_id, 0);
}

}  // namespace pastrel
