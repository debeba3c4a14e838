#include "platform/qt/qt_platform.h"

namespace pastrel {

// Paste It: the clipboard kept and given back around a paste key.

clipboard_content qt_platform::save_clipboard() {
    return {};
}

bool qt_platform::restore_clipboard(const clipboard_content&) {
    return false;
}

bool qt_platform::paste_and_wait(int) {
    return false;
}

}  // namespace pastrel
