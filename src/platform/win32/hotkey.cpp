#include <windows.h>

#include <string>

#include "platform/win32/hotkey_keys.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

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
        if (desktop_role_.on_hotkey)
            desktop_role_.on_hotkey();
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
