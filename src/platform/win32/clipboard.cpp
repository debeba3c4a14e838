#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

namespace pastrel {

// Another program may hold the clipboard open for a moment; the session tries for a while.
clipboard_session win32_platform::open_clipboard() {
    return clipboard_session(tray_hwnd_);
}

// The system counts every change of the clipboard's content.
unsigned long win32_clipboard::generation() {
    return GetClipboardSequenceNumber();
}

bool win32_clipboard::has_text() {
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

// The Unicode text up to its first NUL; a damaged surrogate reads as U+FFFD.
std::string win32_clipboard::text() {
    if (!has_text())
        return std::string();
    clipboard_session session = p_.open_clipboard();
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
bool win32_clipboard::set_text(const std::string& text) {
    std::wstring w = to_wide(text);
    clipboard_session session = p_.open_clipboard();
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
    if (mark && !SetClipboardData(p_.own_format_, mark))
        GlobalFree(mark);
    return ok;
}

// A delivery carries the mark; the user's content that Paste It gave back carries nothing
// of the program's, and is known by the clipboard's sequence number until it changes.
bool win32_clipboard::is_own() {
    if (p_.restored_sequence_ != 0 && GetClipboardSequenceNumber() == p_.restored_sequence_)
        return true;
    return p_.own_format_ != 0 && IsClipboardFormatAvailable(p_.own_format_) != FALSE;
}

// Password managers mark what they copy: the two "ignore" formats, or a history format
// holding the DWORD 0.
bool win32_clipboard::is_secret() {
    for (const wchar_t* name :
         {L"ExcludeClipboardContentFromMonitorProcessing", L"Clipboard Viewer Ignore"}) {
        UINT format = RegisterClipboardFormatW(name);
        if (format && IsClipboardFormatAvailable(format))
            return true;
    }
    UINT history = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
    if (!history || !IsClipboardFormatAvailable(history))
        return false;
    clipboard_session session = p_.open_clipboard();
    if (!session)
        return false;
    global_lock<const DWORD> value(GetClipboardData(history));
    return value && value.size() >= sizeof(DWORD) && *value.get() == 0;
}

// Paste It: the clipboard kept and given back around a paste key.

namespace {

// The standard formats by name; a registered format goes by its own name, any other by
// its number ("#49").
struct named_format {
    UINT format;
    const char* name;
};
const named_format standard_formats[] = {
    {CF_TEXT, "CF_TEXT"},   {CF_SYLK, "CF_SYLK"},       {CF_DIF, "CF_DIF"},
    {CF_TIFF, "CF_TIFF"},   {CF_OEMTEXT, "CF_OEMTEXT"}, {CF_DIB, "CF_DIB"},
    {CF_RIFF, "CF_RIFF"},   {CF_WAVE, "CF_WAVE"},       {CF_UNICODETEXT, "CF_UNICODETEXT"},
    {CF_HDROP, "CF_HDROP"}, {CF_LOCALE, "CF_LOCALE"},   {CF_DIBV5, "CF_DIBV5"},
};

std::string format_name(UINT format) {
    for (const named_format& f : standard_formats) {
        if (f.format == format)
            return f.name;
    }
    if (format >= 0xC000) {
        wchar_t name[256] = {};
        int n = GetClipboardFormatNameW(format, name, 256);
        if (n > 0)
            return from_wide(name, static_cast<std::size_t>(n));
    }
    return "#" + std::to_string(format);
}

UINT format_of(const std::string& name) {
    for (const named_format& f : standard_formats) {
        if (name == f.name)
            return f.format;
    }
    if (!name.empty() && name[0] == '#')
        return static_cast<UINT>(std::strtoul(name.c_str() + 1, nullptr, 10));
    return RegisterClipboardFormatW(to_wide(name).c_str());
}

// Formats whose data is a block of memory that can be copied as it is. The bitmaps,
// palettes and metafiles are GDI objects, the private and GDI ranges are handles of the
// owner's own, and the display formats only mean something to their owner.
bool is_memory_format(UINT format) {
    switch (format) {
        case CF_BITMAP:
        case CF_METAFILEPICT:
        case CF_PALETTE:
        case CF_ENHMETAFILE:
        case CF_OWNERDISPLAY:
        case CF_DSPTEXT:
        case CF_DSPBITMAP:
        case CF_DSPMETAFILEPICT:
        case CF_DSPENHMETAFILE:
            return false;
        default:
            return !(format >= CF_PRIVATEFIRST && format <= CF_GDIOBJLAST);
    }
}

bool put_format(UINT format, const std::string& bytes) {
    HGLOBAL mem = copy_to_global(bytes.data(), bytes.size());
    if (mem && SetClipboardData(format, mem))
        return true;
    if (mem)
        GlobalFree(mem);
    return false;
}

// The paste key as a user presses it: first every modifier still held goes up (the Ctrl
// or Shift of the click or the key that chose the entry), then Ctrl+V.
std::vector<INPUT> paste_key_events() {
    std::vector<INPUT> events = modifier_releases();
    auto key = [&events](WORD vk, DWORD flags) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = flags;
        in.ki.dwExtraInfo = own_input_mark;  // the keyboard watcher leaves it out
        events.push_back(in);
    };
    key(VK_CONTROL, 0);
    key('V', 0);
    key('V', KEYEVENTF_KEYUP);
    key(VK_CONTROL, KEYEVENTF_KEYUP);
    return events;
}

}  // namespace

// What another program holds is read once here; one that renders on request renders now.
// A secret of a password manager is not kept: the clipboard is then given back empty.
// The copies are made while the clipboard is open; should memory run out, the session
// still closes it, so other programs are never locked out.
clipboard_content win32_clipboard::save() {
    clipboard_content content;
    if (is_secret())
        return content;
    clipboard_session session = p_.open_clipboard();
    if (!session)
        return content;
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        if (format == p_.own_format_ || !is_memory_format(format))
            continue;
        HANDLE data = GetClipboardData(format);
        if (!data || !GlobalSize(data))
            continue;
        global_lock<const char> bytes(data);
        if (!bytes)
            continue;
        content.formats.emplace_back(format_name(format), std::string(bytes.get(), bytes.size()));
    }
    return content;
}

// The target holds the clipboard open while it reads, so the clipboard is asked for a
// little longer than for a delivery. The content goes back exactly, in the order it was
// listed; the monitor knows it by the sequence number it leaves.
bool win32_clipboard::restore(const clipboard_content& content) {
    clipboard_session session;
    for (int attempt = 0; attempt < 10 && !(session = p_.open_clipboard()); ++attempt)
        Sleep(20);
    if (!session)
        return false;
    p_.paste_pending_ = false;
    bool ok = EmptyClipboard() != 0;
    for (const auto& [name, bytes] : content.formats) {
        UINT format = format_of(name);
        if (format && format != p_.own_format_)
            put_format(format, bytes);
    }
    session.close();
    p_.restored_sequence_ = GetClipboardSequenceNumber();
    return ok;
}

// The text is offered for rendering on request: the program that asks for it after the
// paste key makes the system send WM_RENDERFORMAT, and that is the moment it has taken it.
// Messages are handled while waiting, as they must be for that request to arrive.
bool win32_clipboard::paste_and_wait(int timeout_ms) {
    std::string text = this->text();
    clipboard_session session = p_.open_clipboard();
    if (!session)
        return false;
    EmptyClipboard();
    p_.paste_text_ = to_wide(text);
    p_.paste_pending_ = true;
    p_.paste_rendered_ = false;
    SetClipboardData(CF_UNICODETEXT, nullptr);
    DWORD pid = GetCurrentProcessId();
    put_format(p_.own_format_, std::string(reinterpret_cast<const char*>(&pid), sizeof pid));
    session.close();

    std::vector<INPUT> events = paste_key_events();
    if (SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT)) != events.size())
        return false;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    while (!p_.paste_rendered_) {
        ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            break;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
        MSG msg;
        while (!p_.paste_rendered_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return p_.paste_rendered_;
            }
            p_.dispatch(msg);
        }
    }
    return p_.paste_rendered_;
}

// The system asks the owner for the text offered on request: once for a program that
// reads it (the clipboard is open for that program then), or for everything when the
// window ends while it still owns the clipboard.
bool win32_platform::handle_paste_message(UINT msg, WPARAM wp) {
    switch (msg) {
        case WM_RENDERFORMAT:
            if (wp != CF_UNICODETEXT || !paste_pending_)
                return false;
            put_format(CF_UNICODETEXT,
                       std::string(reinterpret_cast<const char*>(paste_text_.c_str()),
                                   (paste_text_.size() + 1) * sizeof(wchar_t)));
            paste_rendered_ = true;
            return true;
        case WM_RENDERALLFORMATS:
            if (!paste_pending_)
                return false;
            if (clipboard_session session{tray_hwnd_, 1}) {
                if (GetClipboardOwner() == tray_hwnd_)
                    put_format(CF_UNICODETEXT,
                               std::string(reinterpret_cast<const char*>(paste_text_.c_str()),
                                           (paste_text_.size() + 1) * sizeof(wchar_t)));
            }
            paste_pending_ = false;
            return true;
        case WM_DESTROYCLIPBOARD:
            paste_pending_ = false;
            return false;
        default:
            return false;
    }
}

}  // namespace pastrel
