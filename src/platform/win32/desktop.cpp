#include <windows.h>

#include <iterator>
#include <string>

#include "platform/win32/hotkey_keys.h"
#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

namespace pastrel {

namespace {

HWND as_hwnd(window_handle w) {
    return reinterpret_cast<HWND>(w.id);
}

std::wstring class_of(HWND hwnd) {
    wchar_t name[256] = {};
    int n = GetClassNameW(hwnd, name, 256);
    return std::wstring(name, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// One SendInput call takes only so many events; the text goes in batches of this size.
constexpr std::size_t batch_events = 2000;

INPUT key_event(WORD vk, WORD scan, DWORD flags) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = scan;
    in.ki.dwFlags = flags;
    in.ki.dwExtraInfo = own_input_mark;
    return in;
}

void add_virtual_key(std::vector<INPUT>& out, WORD vk) {
    WORD scan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    out.push_back(key_event(vk, scan, 0));
    out.push_back(key_event(vk, scan, KEYEVENTF_KEYUP));
}

void add_unit(std::vector<INPUT>& out, wchar_t unit) {
    out.push_back(key_event(0, static_cast<WORD>(unit), KEYEVENTF_UNICODE));
    out.push_back(key_event(0, static_cast<WORD>(unit), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
}

}  // namespace

// A thread takes a key's release only while it has the focus: when a window of the program
// came to the front between a press and its release (the hotkey's Ctrl and Shift, held up
// by the keyboard watcher's hook until the picker was shown), the window the press went to
// still counts the key as held, and would take an Enter for Ctrl+Enter. Its key state is
// read by sharing its input state for the moment.
std::vector<INPUT> modifier_releases() {
    static const WORD modifiers[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
                                     VK_LMENU,  VK_RMENU,  VK_LWIN,     VK_RWIN};
    bool held[std::size(modifiers)] = {};
    DWORD self = GetCurrentThreadId();
    DWORD target = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    bool attached = target && target != self && AttachThreadInput(self, target, TRUE);
    for (std::size_t i = 0; i < std::size(modifiers); ++i)
        held[i] = GetKeyState(modifiers[i]) < 0 || GetAsyncKeyState(modifiers[i]) < 0;
    if (attached)
        AttachThreadInput(self, target, FALSE);
    std::vector<INPUT> events;
    for (std::size_t i = 0; i < std::size(modifiers); ++i) {
        if (held[i]) {
            WORD scan = static_cast<WORD>(MapVirtualKeyW(modifiers[i], MAPVK_VK_TO_VSC));
            events.push_back(key_event(modifiers[i], scan, KEYEVENTF_KEYUP));
        }
    }
    return events;
}

namespace {

// Windows that could have been the user's place to type: shown, not minimised, not a tool
// window (tooltips, palettes), one that takes activation and input, and not cloaked (the
// system keeps windows of other virtual desktops and suspended apps "visible" but cloaked).
bool is_ordinary_window(HWND h) {
    if (!IsWindowVisible(h) || IsIconic(h) || !IsWindowEnabled(h))
        return false;
    LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
    if (ex & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE))
        return false;
    RECT r{};
    if (!GetWindowRect(h, &r) || r.right <= r.left || r.bottom <= r.top)
        return false;
    using cloaked_query = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    static const auto query = reinterpret_cast<cloaked_query>(reinterpret_cast<void*>(
        GetProcAddress(LoadLibraryW(L"dwmapi.dll"), "DwmGetWindowAttribute")));
    const DWORD dwm_cloaked = 14;
    DWORD cloaked = 0;
    return !(query && SUCCEEDED(query(h, dwm_cloaked, &cloaked, sizeof cloaked)) && cloaked);
}

struct front_search {
    win32_desktop* self = nullptr;
    HWND found = nullptr;
};

// EnumWindows walks the top-level windows from the top of the z-order down.
BOOL CALLBACK find_front_window(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<front_search*>(lp);
    window_handle w{reinterpret_cast<std::uintptr_t>(hwnd)};
    if (!is_ordinary_window(hwnd) || search->self->is_shell_or_own(w))
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

}  // namespace

// The window in front as a place to type. A click on the tray icon makes the shell (or
// the program's own window) the foreground window, and some systems (Wine) report no
// foreground changes at all, so the window the user was in may never have been named.
// Until a window in front has been seen that is still there, a look that finds the shell
// or the program in front takes the top-most ordinary window below them instead (not while
// the keyboard watcher reports a key).
window_handle win32_desktop::foreground_window() {
    // A typed key went to the window in front, whoever that is: an abbreviation typed into
    // one of the program's own windows must not be taken for one typed in the window below.
    if (p_.reporting_typed_)
        return {reinterpret_cast<std::uintptr_t>(GetForegroundWindow())};
    HWND front =
        p_.hotkey_front_ && IsWindow(p_.hotkey_front_) ? p_.hotkey_front_ : GetForegroundWindow();
    window_handle w{reinterpret_cast<std::uintptr_t>(front)};
    if (front && (!is_shell_or_own(w) || is_desktop(w))) {
        p_.seen_front_ = front;
        return w;
    }
    if (p_.seen_front_ && IsWindow(p_.seen_front_))
        return w;
    front_search search;
    search.self = this;
    EnumWindows(find_front_window, reinterpret_cast<LPARAM>(&search));
    return search.found ? window_handle{reinterpret_cast<std::uintptr_t>(search.found)} : w;
}

// The shell's desktop: its window, and the "Progman" and "WorkerW" windows that draw it.
bool win32_desktop::is_desktop(window_handle w) {
    HWND h = as_hwnd(w);
    if (!h)
        return false;
    HWND root = GetAncestor(h, GA_ROOT);
    if (!root)
        root = h;
    if (root == GetShellWindow() || root == GetDesktopWindow())
        return true;
    std::wstring cls = class_of(root);
    return cls == L"Progman" || cls == L"WorkerW";
}

// Never a place to type into: the desktop, the taskbar and its tray, the menus, and every
// window of this program.
bool win32_desktop::is_shell_or_own(window_handle w) {
    HWND h = as_hwnd(w);
    if (!h)
        return false;
    if (is_desktop(w))
        return true;
    HWND root = GetAncestor(h, GA_ROOT);
    if (!root)
        root = h;
    std::wstring cls = class_of(root);
    // The last two are Wine's: its stand-in for another X client's window, such as the dock
    // of the tray host that a click on the icon brings to the front, and the window of an
    // icon docked there, which comes to the front when the window in front closes; no key
    // sent from here reaches either.
    if (cls == L"Shell_TrayWnd" || cls == L"Shell_SecondaryTrayWnd" ||
        cls == L"NotifyIconOverflowWindow" || cls == L"#32768" ||
        cls == L"__wine_x11_foreign_window" || cls == L"__winex11_tray_icon")
        return true;
    DWORD pid = 0;
    GetWindowThreadProcessId(root, &pid);
    return pid == GetCurrentProcessId();
}

bool win32_desktop::window_exists(window_handle w) {
    HWND h = as_hwnd(w);
    return h && IsWindow(h);
}

// SetForegroundWindow only asks; the window is in front once the system says so.
bool win32_desktop::bring_to_front(window_handle w) {
    HWND h = as_hwnd(w);
    if (!h || !IsWindow(h))
        return false;
    if (IsIconic(h))
        ShowWindow(h, SW_RESTORE);
    SetForegroundWindow(h);
    for (int waited = 0; waited <= 500; waited += 10) {
        HWND front = GetForegroundWindow();
        if (front == h || GetAncestor(front, GA_ROOTOWNER) == h)
            return true;
        Sleep(10);
    }
    return false;
}

// Each character is typed as itself (Unicode injection, a press and a release), so the
// keyboard layout and the Shift state do not matter; line breaks and tabs are real keys,
// so every modifier held goes up first.
bool win32_desktop::send_keys(const std::vector<key_action>& keys) {
    std::vector<INPUT> events = modifier_releases();
    events.reserve(events.size() + keys.size() * 2);
    for (const key_action& k : keys) {
        switch (k.what) {
            case key_action::type::enter:
                add_virtual_key(events, VK_RETURN);
                break;
            case key_action::type::tab:
                add_virtual_key(events, VK_TAB);
                break;
            case key_action::type::backspace:
                add_virtual_key(events, VK_BACK);
                break;
            case key_action::type::left:
                add_virtual_key(events, VK_LEFT);
                break;
            case key_action::type::character:
                if (k.ch >= 0x10000) {
                    char32_t v = k.ch - 0x10000;
                    add_unit(events, static_cast<wchar_t>(0xD800 + (v >> 10)));
                    add_unit(events, static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
                } else {
                    add_unit(events, static_cast<wchar_t>(k.ch));
                }
                break;
        }
    }
    for (std::size_t at = 0; at < events.size(); at += batch_events) {
        UINT n = static_cast<UINT>(std::min(batch_events, events.size() - at));
        if (SendInput(n, &events[at], sizeof(INPUT)) != n)
            return false;
    }
    return true;
}

// The hotkey belongs to the hidden window, so WM_HOTKEY arrives there whichever window is
// in front. A held key does not repeat it.
bool win32_desktop::set_hotkey(const std::optional<hotkey>& key) {
    if (p_.hotkey_registered_) {
        UnregisterHotKey(p_.tray_hwnd_, hotkey_id);
        p_.hotkey_registered_ = false;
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
    p_.hotkey_registered_ = RegisterHotKey(p_.tray_hwnd_, hotkey_id, mods, vk) != FALSE;
    return p_.hotkey_registered_;
}

namespace {

struct window_search {
    DWORD process = 0;
    HWND found = nullptr;
};

BOOL CALLBACK find_main_window(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<window_search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->process && IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// The started program's main window is the first visible unowned top-level window of its
// process. The
// wait runs the program's messages meanwhile, so the tray icon and the windows keep
// answering; the end of the program (a quit met on the way) ends the wait, unanswered.
window_handle win32_desktop::start_program(const std::string& path, show_mode mode) {
    std::wstring cmd = L"\"" + to_wide(path) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow =
        static_cast<WORD>(mode == show_mode::maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return window_handle{};
    CloseHandle(pi.hThread);
    unique_handle process(pi.hProcess);

    window_search search;
    search.process = pi.dwProcessId;
    const ULONGLONG deadline = GetTickCount64() + start_wait_ms;
    bool ended = false;
    for (;;) {
        EnumWindows(find_main_window, reinterpret_cast<LPARAM>(&search));
        if (search.found || ended || GetTickCount64() >= deadline)
            break;
        // The window is looked for again every 20 ms, or as soon as the process ends.
        DWORD woke =
            MsgWaitForMultipleObjectsEx(1, &pi.hProcess, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0)
            ended = true;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return window_handle{};
            }
            p_.dispatch(msg);
        }
    }
    return window_handle{reinterpret_cast<std::uintptr_t>(search.found)};
}

}  // namespace pastrel
