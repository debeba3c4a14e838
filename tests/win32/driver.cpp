#include "driver.h"

#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "platform/win32/hotkey_keys.h"

#include <algorithm>
#include <cwchar>

namespace pastrel_driver {

namespace {

// Must match the program's own names (src/platform/win32/win32_platform.h).
constexpr const wchar_t* tray_class = L"Pastrel.Tray";
constexpr UINT tray_message = WM_APP + 1;
// Together with the tray window's handle this id names the icon to the shell, and post_tray sends
// it as the message's wParam.
constexpr UINT tray_id = 1;

// The tick count wraps after about 49.7 days. Callers compare now() - start, which stays right
// across the wrap because it is unsigned: from 0xFFFFFFF0 to 0x10 it gives 0x20, 32 ms.
DWORD now() {
    return GetTickCount();
}

// The criteria and the result of one window search. A zero or null criterion matches anything, and
// those that are set must all hold.
struct search {
    DWORD pid = 0;
    const wchar_t* cls = nullptr;
    const wchar_t* caption = nullptr;
    bool visible_only = false;
    HWND found = nullptr;
};

// TRUE asks EnumWindows for the next window and FALSE ends the walk, so the first match in its
// order is kept.
BOOL CALLBACK match_window(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (s->pid && pid != s->pid)
        return TRUE;
    if (s->visible_only && !IsWindowVisible(hwnd))
        return TRUE;
    wchar_t text[256] = {};
    if (s->cls) {
        GetClassNameW(hwnd, text, 256);
        if (wcscmp(text, s->cls) != 0)
            return TRUE;
    }
    if (s->caption) {
        // For another process's top-level window this reads the stored caption without sending a
        // message, so a busy program cannot block the search. The comparison is exact, including
        // case.
        GetWindowTextW(hwnd, text, 256);
        if (wcscmp(text, s->caption) != 0)
            return TRUE;
    }
    s->found = hwnd;
    return FALSE;
}

// The search is taken by value, so the callback writes to this copy and the caller's stays as it
// was. The windows are looked at before the clock, so even ms = 0 makes one full pass.
HWND poll_window(search s, DWORD ms) {
    DWORD start = now();
    for (;;) {
        s.found = nullptr;
        EnumWindows(match_window, reinterpret_cast<LPARAM>(&s));
        if (s.found || now() - start >= ms)
            return s.found;
        Sleep(10);
    }
}

}  // namespace

std::wstring program_path() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    // The + 1 keeps the separator: in C:\t\a.exe the last one is at index 4, and resizing to 5
    // leaves C:\t\. With no separator, npos + 1 is 0 and the directory becomes empty.
    dir.resize(dir.find_last_of(L"\\/") + 1);
    return dir + L"pastrel.exe";
}

running start(const std::wstring& exe) {
    running r;
    // The quotes keep a path with spaces together as the first argument. CreateProcessW may write
    // to its command line, so it gets this modifiable string and not a constant.
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // On failure the structure is cleared, so the result tests false and wait_exit, stop and close
    // all accept it.
    if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &r.pi))
        r.pi = PROCESS_INFORMATION{};
    return r;
}

int wait_exit(running& r, DWORD ms) {
    // A process that never started gives -1 as well. The handles stay open in each case, so close
    // or stop is still needed afterwards.
    if (!r || WaitForSingleObject(r.pi.hProcess, ms) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(r.pi.hProcess, &code);
    return static_cast<int>(code);
}

void stop(running& r) {
    // A wait of 0 ms only asks whether the process has already ended, in which case nothing is
    // terminated.
    if (r && WaitForSingleObject(r.pi.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(r.pi.hProcess, 99);
        // TerminateProcess only starts the ending. Without this wait the process could still be
        // there when the caller goes on to clean up or start another.
        WaitForSingleObject(r.pi.hProcess, 5000);
    }
    close(r);
}

void close(running& r) {
    if (!r)
        return;
    CloseHandle(r.pi.hThread);
    CloseHandle(r.pi.hProcess);
    // Clearing the handles makes a second close, or a stop after a close, return at once instead
    // of closing handle values that may since belong to something else.
    r.pi = PROCESS_INFORMATION{};
}

// visible_only stays false here because the window sought is a hidden one.
HWND tray_window(DWORD pid, DWORD ms) {
    search s;
    s.pid = pid;
    s.cls = tray_class;
    return poll_window(s, ms);
}

// Asking the shell to change nothing about an icon succeeds only while it holds the icon.
bool icon_present(HWND tray) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = tray;
    nid.uID = tray_id;
    nid.uFlags = 0;
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

// The icon is asked for before the clock is read, so one already there gives true even with ms =
// 0.
bool wait_icon(HWND tray, DWORD ms) {
    DWORD start = now();
    while (!icon_present(tray)) {
        if (now() - start >= ms)
            return false;
        Sleep(1);
    }
    return true;
}

void remove_icon(HWND tray) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = tray;
    nid.uID = tray_id;
    Shell_NotifyIconW(NIM_DELETE, &nid);
}

void post_tray(HWND tray, UINT mouse_message) {
    // This is the layout the shell uses for icons of the older notification version: icon id in
    // wParam, mouse message in lParam.
    PostMessageW(tray, tray_message, tray_id, mouse_message);
}

HWND find_window(DWORD pid, const wchar_t* caption, DWORD ms) {
    search s;
    s.pid = pid;
    s.caption = caption;
    s.visible_only = true;
    return poll_window(s, ms);
}

// #32768 is the system's window class for menus. No process id is set, so a visible popup menu of
// another program would match too.
HWND wait_popup(DWORD ms) {
    search s;
    s.cls = L"#32768";
    s.visible_only = true;
    return poll_window(s, ms);
}

// The menu loop reads the keys from its thread's queue, whichever of its windows they
// were posted to.
void choose_in_popup(HWND popup, int downs) {
    for (int i = 0; i < downs; ++i) {
        PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 1);
        // In the key-up lParam, bit 31 marks the release, bit 30 says the key was down before, and
        // the low word is a repeat count of 1.
        PostMessageW(popup, WM_KEYUP, VK_DOWN, 0xC0000001);
    }
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(popup, WM_KEYUP, VK_RETURN, 0xC0000001);
}

void type_in_popup(int downs) {
    std::vector<INPUT> keys;
    // Each call adds a down event and then the same record turned into an up event, so downs = 2
    // gives six events with Enter's pair. They go in a single SendInput call, which keeps other
    // input from coming between them, and reach whatever window has the keyboard.
    auto press = [&keys](WORD vk) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        keys.push_back(in);
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        keys.push_back(in);
    };
    for (int i = 0; i < downs; ++i)
        press(VK_DOWN);
    press(VK_RETURN);
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

void press_chord(const std::vector<WORD>& keys) {
    std::vector<INPUT> events;
    auto event = [](WORD vk, DWORD flags) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        // The scan code is filled in as a real keyboard would, for receivers that read it instead
        // of the virtual key.
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        if (pastrel::is_extended_key(vk))
            flags |= KEYEVENTF_EXTENDEDKEY;
        in.ki.dwFlags = flags;
        return in;
    };
    for (WORD vk : keys)
        events.push_back(event(vk, 0));
    // Releasing backwards keeps the modifiers down until the last key is up: Ctrl and C give Ctrl
    // down, C down, C up, Ctrl up.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        events.push_back(event(*it, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

void type_text(const std::wstring& text) {
    std::vector<INPUT> events;
    for (wchar_t c : text) {
        // wVk stays 0, as KEYEVENTF_UNICODE requires, and wScan carries the UTF-16 unit. A
        // character outside the basic plane therefore goes out as two units, each with its own
        // down and up.
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wScan = static_cast<WORD>(c);
        in.ki.dwFlags = KEYEVENTF_UNICODE;
        events.push_back(in);
        in.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        events.push_back(in);
    }
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

// LB_GETTEXT's buffer crosses the process boundary for a list box that keeps its strings.
std::vector<std::wstring> list_rows(HWND list) {
    std::vector<std::wstring> rows;
    // LB_ERR is -1, so a failed count skips the loop and gives no rows.
    int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        int len = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        // A failed length is raised to 0, and the extra place holds the terminator that LB_GETTEXT
        // writes.
        std::wstring row(static_cast<std::size_t>(std::max(len, 0)) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row[0]));
        // LB_GETTEXTLEN may report more than the row really has, so the row is cut at its
        // terminator.
        row.resize(wcsnlen(row.c_str(), row.size()));
        rows.push_back(row);
    }
    return rows;
}

int list_selection(HWND list) {
    return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
}

// Wine starts a Linux program named by its path on drive Z:, the root of the file system.
bool run_xdotool(const std::wstring& args) {
    std::wstring cmd = L"Z:\\usr\\bin\\xdotool " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // With no application name given, the program is taken from the start of the command line. The
    // arguments are passed on as they are, so the caller quotes them where needed. True means only
    // that the start succeeded.
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hThread)
        CloseHandle(pi.hThread);
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    return true;
}

bool wait_hidden(HWND hwnd, DWORD ms) {
    DWORD start = now();
    // A destroyed window counts as hidden, and so does one whose parent is hidden, since
    // IsWindowVisible looks at the parents too.
    while (IsWindow(hwnd) && IsWindowVisible(hwnd)) {
        if (now() - start >= ms)
            return false;
        Sleep(10);
    }
    return true;
}

HWND find_child(HWND parent, const wchar_t* cls) {
    // Only direct children are searched, and the class name is matched without regard to case. A
    // null parent would search the top-level windows instead.
    return FindWindowExW(parent, nullptr, cls, nullptr);
}

// TCM_SETCURFOCUS carries no pointer, so it crosses the process boundary, and the tab
// control then tells its own window of the change as a click would.
void select_tab(HWND settings, int tab) {
    HWND tabs = find_child(settings, L"SysTabControl32");
    SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(tab), 0);
}

std::wstring reg_read(const std::wstring& key, const std::wstring& name, bool* found) {
    if (found)
        *found = false;
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS)
        return std::wstring();
    DWORD type = 0;
    DWORD bytes = 0;
    std::wstring value;
    // The first query asks only for type and size. A value of a type other than REG_SZ is reported
    // as not found.
    if (RegQueryValueExW(k, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // One place more than the stored bytes guarantees a terminator even if the value was saved
        // without one. A stored "1" takes 4 bytes, gets 3 places, and is cut back to 1 character
        // below.
        value.resize(bytes / sizeof(wchar_t) + 1);
        RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value[0]),
                         &bytes);
        value.resize(wcsnlen(value.c_str(), value.size()));
        if (found)
            *found = true;
    }
    RegCloseKey(k);
    return value;
}

void reg_write(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                        nullptr) != ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the terminator, so "1" is written as 4 bytes.
    RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

void reg_delete_tree(const std::wstring& key) {
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    // Removes the key itself if it is still there. For a key that is already gone both calls fail
    // and change nothing, so tests can call this before and after a run.
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
}

namespace {

// Only one window at a time can have the clipboard open, so the attempt is repeated up to 100
// times, about a second. After true the caller must call CloseClipboard, or other programs stay
// locked out.
bool open_clipboard() {
    for (int i = 0; i < 100; ++i) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

std::wstring clipboard_text() {
    if (!open_clipboard())
        return std::wstring();
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The block's size bounds the scan in case the text has no terminator. The text is
            // copied before the clipboard closes because the handle belongs to the clipboard,
            // which is also why it is not freed here.
            text = std::wstring(p, wcsnlen(p, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void set_clipboard_text(const std::wstring& text,
                        const wchar_t* marker,
                        const std::vector<BYTE>& marker_data) {
    if (!open_clipboard())
        return;
    // Emptying drops every earlier format, so a marker from a previous call does not linger beside
    // the new text.
    EmptyClipboard();
    std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(mem), text.c_str(), bytes);
    GlobalUnlock(mem);
    // Once the clipboard accepts the block the system owns it, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, mem);
    if (marker) {
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, marker_data.size());
        memcpy(GlobalLock(data), marker_data.data(), marker_data.size());
        GlobalUnlock(data);
        // Registering the same name yields the same format number in every process of the session,
        // so a program looking for this name finds the marker.
        SetClipboardData(RegisterClipboardFormatW(marker), data);
    }
    CloseClipboard();
}

bool clipboard_has_format(const wchar_t* name) {
    return IsClipboardFormatAvailable(RegisterClipboardFormatW(name)) != FALSE;
}

HWND focus_of(HWND hwnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

std::wstring window_text(HWND hwnd) {
    DWORD_PTR n = 0;
    // The timeout keeps a hung program from stalling the test for longer than 5 seconds per
    // message. If it strikes here, n stays 0.
    SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &n);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_NORMAL, 5000, &n))
        return std::wstring();
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

HWND wait_notepad(DWORD ms) {
    // Time is counted in sleeps, not by the clock: ms = 25 looks at 0, 10 and 20. With ms = 0 it
    // returns null without looking, unlike poll_window.
    for (DWORD waited = 0; waited < ms; waited += 10) {
        HWND h = FindWindowW(L"Notepad", nullptr);
        if (h && IsWindowVisible(h))
            return h;
        Sleep(10);
    }
    return nullptr;
}

bool bring_to_front(HWND w, DWORD ms) {
    SetForegroundWindow(w);
    for (DWORD waited = 0; waited < ms && GetForegroundWindow() != w; waited += 10)
        Sleep(10);
    // The window is read again because the loop also ends on timeout.
    return GetForegroundWindow() == w;
}

namespace {

// The action's type is that of SuspendThread and ResumeThread, which are passed in directly.
void for_each_thread(DWORD pid, DWORD(WINAPI* action)(HANDLE)) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    for (BOOL more = Thread32First(snap, &te); more; more = Thread32Next(snap, &te)) {
        // A thread snapshot covers the whole system whatever process id it is given, so the owner
        // is checked here.
        if (te.th32OwnerProcessID != pid)
            continue;
        if (HANDLE t = OpenThread(THREAD_SUSPEND_RESUME, FALSE, te.th32ThreadID)) {
            action(t);
            CloseHandle(t);
        }
    }
    CloseHandle(snap);
}

}  // namespace

DWORD hold_child_process(DWORD parent, const wchar_t* exe, DWORD ms) {
    DWORD start = now();
    // The short sleep between looks is meant to catch the child soon after it starts. At least one
    // look is made, even with ms = 0.
    do {
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W pe{};
        pe.dwSize = sizeof pe;
        DWORD found = 0;
        for (BOOL more = Process32FirstW(snap, &pe); more && !found;
             more = Process32NextW(snap, &pe)) {
            // szExeFile is the bare file name, so exe must be given without a directory. Case does
            // not matter.
            if (pe.th32ParentProcessID == parent && _wcsicmp(pe.szExeFile, exe) == 0)
                found = pe.th32ProcessID;
        }
        CloseHandle(snap);
        if (found) {
            for_each_thread(found, SuspendThread);
            return found;
        }
        Sleep(1);
    } while (now() - start < ms);
    return 0;
}

void release_process(DWORD pid) {
    // Resuming lowers each thread's suspend count by one, so one release undoes one hold.
    for_each_thread(pid, ResumeThread);
}

void end_process_of(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // SYNCHRONIZE is needed for the wait below. If the window no longer exists, pid stays 0, the
    // open fails and nothing is ended.
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(h, 0);
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
    }
}

namespace {

struct descendant_search {
    const wchar_t* cls;
    HWND found;
};

BOOL CALLBACK match_descendant(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<descendant_search*>(lp);
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    // Unlike find_child, this comparison heeds case, so the class must be spelled as it was
    // registered, such as ListBox.
    if (wcscmp(cls, s->cls) != 0)
        return TRUE;
    s->found = hwnd;
    return FALSE;
}

}  // namespace

HWND find_descendant(HWND parent, const wchar_t* cls) {
    descendant_search s{cls, nullptr};
    // EnumChildWindows also walks the children of children, which is what sets this apart from
    // find_child.
    EnumChildWindows(parent, match_descendant, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

void send_and_wait(HWND hwnd, UINT msg) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, msg, 0, 0, SMTO_NORMAL, 5000, &result);
}

std::wstring version_string(const std::wstring& exe,
                            const std::wstring& block,
                            const std::wstring& name) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, data.data()))
        return std::wstring();
    std::wstring query = L"\\StringFileInfo\\" + block + L"\\" + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
        !value)
        return std::wstring();
    // value points into data, so the string is copied out before the buffer goes. The length given
    // by the query bounds the search for the terminator.
    return std::wstring(value, wcsnlen(value, length));
}

// Must match the program's name for the question (src/platform/win32/win32_platform.h).
int keyboard_watched(HWND tray) {
    // The same string gives the same message number in every process of the session, which lets
    // the two programs agree on it without a fixed number.
    UINT query = RegisterWindowMessageW(L"Varnock.Pastrel.KeyboardWatched");
    DWORD_PTR answer = 0;
    if (!query || !SendMessageTimeoutW(tray, query, 0, 0, SMTO_NORMAL, 5000, &answer))
        return -1;
    // A window that leaves the message to DefWindowProc answers 0, so 0 can also mean the question
    // was not understood.
    return answer == 1 ? 1 : 0;
}

// SetFocus works on the windows of the calling thread's input queue: the two threads share
// one while it is done.
void focus_control(HWND control) {
    DWORD target = GetWindowThreadProcessId(control, nullptr);
    DWORD self = GetCurrentThreadId();
    // A thread cannot be attached to itself and needs no attaching, so that case goes straight to
    // SetFocus. Only an attachment made here is undone.
    bool attached = target != self && AttachThreadInput(self, target, TRUE);
    SetFocus(control);
    if (attached)
        AttachThreadInput(self, target, FALSE);
}

void click_on(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
}

double ms_since(const LARGE_INTEGER& t0) {
    LARGE_INTEGER freq, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t1);
    // The conversion to double comes before the division and keeps fractions: 25,000 ticks at
    // 10,000,000 per second give 2.5 ms.
    return 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) /
           static_cast<double>(freq.QuadPart);
}

}  // namespace pastrel_driver
