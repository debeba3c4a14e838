#include "platform/win32/win32_platform.h"

namespace pastrel {

// Paste It: the clipboard kept and given back around a paste key.

clipboard_content win32_platform::save_clipboard() {
    return {};
}

bool win32_platform::restore_clipboard(const clipboard_content&) {
    return false;
}

bool win32_platform::paste_and_wait(int) {
    return false;
}

}  // namespace pastrel
