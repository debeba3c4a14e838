#include <windows.h>

#include <cwchar>

#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

// Another program may hold the clipboard open for a moment; the session tries for a while.
clipboard_session win32_platform::open_clipboard() {
    return clipboard_session(tray_hwnd_);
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
    if (!clipboard_has_text())
        return std::string();
    clipboard_session session = open_clipboard();
    if (!session)
        return std::string();
    global_lock<const wchar_t> chars(GetClipboardData(CF_UNICODETEXT));
    if (!chars)
        return std::string();
    return from_wide(chars.get(), wcsnlen(chars.get(), chars.size() / sizeof(wchar_t)));
}

HGLOBAL copy_to_global(const void* bytes, std::size_t size) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!mem)
        return nullptr;
    {
        global_lock<void> p(mem);
        if (!p) {
            GlobalFree(mem);
            return nullptr;
        }
        if (size)
            memcpy(p.get(), bytes, size);
    }
    return mem;
}

// The text goes on the clipboard together with a private format that marks it as the
// program's own delivery, so the clipboard monitor does not take it for a new copy.
bool win32_platform::set_clipboard_text(const std::string& text) {
    std::wstring w = to_wide(text);
    clipboard_session session = open_clipboard();
    if (!session)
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
    if (!history || !IsClipboardFormatAvailable(history))
        return false;
    clipboard_session session = open_clipboard();
    if (!session)
        return false;
    global_lock<const DWORD> value(GetClipboardData(history));
    return value && value.size() >= sizeof(DWORD) && *value.get() == 0;
}

}  // namespace pastrel
