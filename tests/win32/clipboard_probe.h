#pragma once

#include <windows.h>

#include <thread>

// Whether another thread can open the clipboard now, in one attempt: what another program
// that copies or pastes would find.
inline bool clipboard_free_for_others() {
    bool opened = false;
    std::thread([&opened] {
        opened = OpenClipboard(nullptr) != FALSE;
        if (opened)
            CloseClipboard();
    }).join();
    return opened;
}
