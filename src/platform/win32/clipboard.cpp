#include <windows.h>

#include <cwchar>

#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

// Another program may hold the clipboard open for a moment; try for a short while.
bool win32_platform::open_clipboard() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(tray_hwnd_))
            return true;
        Sleep(5);
    }
    return false;
}

// The system counts every change of the clipboard's content.
unsigned long win32_platform::clipboard_generation() {
    return GetClipboardSequenceNumber();
}

bool win32_platform::clipboard_has_text() {
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

// The Unicode text up to its first NUL; a damaged surrogate reads as U+FFFD.
std::string win32_platform::clipboard_text() {
    if (!clipboard_has_text() || !open_clipboard())
        return std::string();
    std::string text;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data) {
        const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
        if (chars) {
            std::size_t limit = GlobalSize(data) / sizeof(wchar_t);
            text = from_wide(chars, wcsnlen(chars, limit));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

HGLOBAL copy_to_global(const void* bytes, std::size_t size) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!mem)
        return nullptr;
    void* p = GlobalLock(mem);
    if (!p) {
        GlobalFree(mem);
        return nullptr;
    }
    if (size)
        memcpy(p, bytes, size);
    GlobalUnlock(mem);
    return mem;
}

// The text goes on the clipboard together with a private format that marks it as the
// program's own delivery, so the clipboard monitor does not take it for a new copy.
bool win32_platform::set_clipboard_text(const std::string& text) {
    std::wstring w = to_wide(text);
    if (!open_clipboard())
        return false;
    bool ok = EmptyClipboard() != 0;
    HGLOBAL mem = copy_to_global(w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    if (!mem || !SetClipboardData(CF_UNICODETEXT, mem)) {
        ok = false;
        if (mem)
            GlobalFree(mem);
    }
    DWORD pid = GetCurrentProcessId();
    HGLOBAL mark = copy_to_global(&pid, sizeof pid);
    if (mark && !SetClipboardData(own_format_, mark))
        GlobalFree(mark);
    CloseClipboard();
    return ok;
}

// A delivery carries the mark; the user's content that Paste It gave back carries nothing
// of the program's, and is known by the clipboard's sequence number until it changes.
bool win32_platform::clipboard_is_own() {
    if (restored_sequence_ != 0 && GetClipboardSequenceNumber() == restored_sequence_)
        return true;
    return own_format_ != 0 && IsClipboardFormatAvailable(own_format_) != FALSE;
}

// Password managers mark what they copy: the two "ignore" formats, or a history format
// holding the DWORD 0.
bool win32_platform::clipboard_is_secret() {
    for (const wchar_t* name :
         {L"ExcludeClipboardContentFromMonitorProcessing", L"Clipboard Viewer Ignore"}) {
        UINT format = RegisterClipboardFormatW(name);
        if (format && IsClipboardFormatAvailable(format))
            return true;
    }
    UINT history = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
    if (!history || !IsClipboardFormatAvailable(history) || !open_clipboard())
        return false;
    bool secret = false;
    HANDLE data = GetClipboardData(history);
    if (data && GlobalSize(data) >= sizeof(DWORD)) {
        const auto* value = static_cast<const DWORD*>(GlobalLock(data));
        if (value) {
            secret = *value == 0;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return secret;
}

}  // namespace pastrel
