#include <windows.h>

#include <array>
#include <cwctype>
#include <string>

#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

namespace pastrel {

// The keyboard watcher for abbreviations. The low-level hooks run on the interface thread
// and only note the event in a small queue and post one message to the hidden window; the
// message handler reads the keys as the layout types them and reports them. Nothing typed
// is kept beyond the queue, which is emptied as it is read.

namespace {

// What a hook noted: a key press or release, or a mouse button going down.
struct watched_event {
    DWORD vk = 0;
    DWORD scan = 0;
    DWORD flags = 0;  // LLKHF_*; click_flag for a mouse button
};

constexpr DWORD click_flag = 0x80000000u;
// Room for a burst of 128 keys sent at once (an on-screen keyboard, a program typing):
// the hooks may be called for all of them before the queue is read.
constexpr std::size_t queue_size = 256;

// The watcher's state: the hooks' callbacks carry no context, and there is one interface
// thread.
struct watcher {
    win32_platform* owner = nullptr;
    HWND window = nullptr;
    HHOOK keyboard = nullptr;
    HHOOK mouse = nullptr;
    std::array<watched_event, queue_size> queue{};
    std::size_t head = 0;
    std::size_t count = 0;
    // Events were dropped because the queue was full: what the user typed is not known.
    bool overflow = false;
    bool posted = false;
    // The modifiers as the hook saw them.
    bool shift_l = false, shift_r = false;
    bool ctrl_l = false, ctrl_r = false;
    bool alt_l = false, alt_r = false;
    bool win_l = false, win_r = false;
    // The locks' lights as the hook saw them.
    bool caps = false;
    bool num = false;
    // A lock key held down repeats its press, which switches the light once.
    bool caps_held = false;
    bool num_held = false;
    // A dead key waiting for the key it accents (its spacing form).
    wchar_t dead = 0;
    // The first half of a character sent as two UTF-16 units.
    wchar_t high_surrogate = 0;
    // The window in front at the last key: a change means the caret is elsewhere.
    HWND front = nullptr;
};

watcher the_watcher;

void note(const watched_event& e) {
    watcher& w = the_watcher;
    if (w.count == queue_size) {
        w.overflow = true;
    } else {
        w.queue[(w.head + w.count) % queue_size] = e;
        ++w.count;
    }
    if (!w.posted && w.window)
        w.posted = PostMessageW(w.window, watch_message, 0, 0) != FALSE;
}

LRESULT CALLBACK keyboard_hook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION) {
        const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
        // A release is told by the message: Wine leaves LLKHF_UP out of the flags of a
        // character's release.
        bool up = wp == WM_KEYUP || wp == WM_SYSKEYUP;
        // The program's own typing is not the user's.
        if (k->dwExtraInfo != own_input_mark)
            note({k->vkCode, k->scanCode, k->flags | (up ? LLKHF_UP : 0)});
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK mouse_hook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && (wp == WM_LBUTTONDOWN || wp == WM_RBUTTONDOWN ||
                              wp == WM_MBUTTONDOWN || wp == WM_XBUTTONDOWN))
        note({0, 0, click_flag});
    return CallNextHookEx(nullptr, code, wp, lp);
}

bool is_modifier(DWORD vk) {
    switch (vk) {
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

void track_modifier(watcher& w, DWORD vk, bool down) {
    switch (vk) {
        case VK_SHIFT:
        case VK_LSHIFT:
            w.shift_l = down;
            break;
        case VK_RSHIFT:
            w.shift_r = down;
            break;
        case VK_CONTROL:
        case VK_LCONTROL:
            w.ctrl_l = down;
            break;
        case VK_RCONTROL:
            w.ctrl_r = down;
            break;
        case VK_MENU:
        case VK_LMENU:
            w.alt_l = down;
            break;
        case VK_RMENU:
            w.alt_r = down;
            break;
        case VK_LWIN:
            w.win_l = down;
            break;
        case VK_RWIN:
            w.win_r = down;
            break;
        case VK_CAPITAL:
            if (down && !w.caps_held)
                w.caps = !w.caps;
            w.caps_held = down;
            break;
        case VK_NUMLOCK:
            if (down && !w.num_held)
                w.num = !w.num;
            w.num_held = down;
            break;
        default:
            break;
    }
}

// The spacing accent a dead key gives, as the combining mark that follows a letter.
wchar_t combining_mark(wchar_t accent) {
    switch (accent) {
        case L'`':
            return 0x0300;
        case 0x00B4:  // acute
        case L'\'':
            return 0x0301;
        case L'^':
            return 0x0302;
        case L'~':
            return 0x0303;
        case 0x00AF:  // macron
            return 0x0304;
        case 0x02D8:  // breve
            return 0x0306;
        case 0x02D9:  // dot above
            return 0x0307;
        case 0x00A8:  // diaeresis
        case L'"':
            return 0x0308;
        case 0x00B0:  // ring above
        case 0x02DA:
            return 0x030A;
        case 0x02DD:  // double acute
            return 0x030B;
        case 0x02C7:  // caron
            return 0x030C;
        case 0x00B8:  // cedilla
            return 0x0327;
        case 0x02DB:  // ogonek
            return 0x0328;
        default:
            return 0;
    }
}

// What a dead key followed by `c` writes: the accented letter where there is one, the
// accent alone before a space, otherwise the accent and then the character, as the system
// writes them into the window.
std::wstring compose(wchar_t accent, wchar_t c) {
    if (c == L' ')
        return std::wstring(1, accent);
    if (wchar_t mark = combining_mark(accent)) {
        wchar_t pair[2] = {c, mark};
        wchar_t out[4] = {};
        int n = FoldStringW(MAP_PRECOMPOSED, pair, 2, out, 4);
        if (n == 1)
            return std::wstring(1, out[0]);
    }
    return std::wstring{accent, c};
}

void report(watcher& w, const raw_key& key) {
    if (w.owner && w.owner->keyboard().on_typed)
        w.owner->keyboard().on_typed(key);
}

// The half-read parts of a character (a dead key, a first UTF-16 unit) are let go when a
// key that types no character comes between.
void report_key(watcher& w, raw_key key) {
    w.dead = 0;
    w.high_surrogate = 0;
    report(w, key);
}

void report_event(watcher& w, raw_key::type what) {
    raw_key key;
    key.what = what;
    report_key(w, key);
}

raw_key held_modifiers(const watcher& w) {
    raw_key key;
    key.shift = w.shift_l || w.shift_r;
    key.ctrl = w.ctrl_l || w.ctrl_r;
    key.alt = w.alt_l || w.alt_r;
    key.win = w.win_l || w.win_r;
    return key;
}

// One UTF-16 unit typed: a character, or half of one; `key` holds the modifiers.
void report_unit(watcher& w, wchar_t unit, raw_key key) {
    if (unit >= 0xD800 && unit < 0xDC00) {
        w.high_surrogate = unit;
        return;
    }
    key.what = raw_key::type::character;
    if (unit >= 0xDC00 && unit < 0xE000) {
        wchar_t high = w.high_surrogate;
        w.high_surrogate = 0;
        if (!high) {
            report_event(w, raw_key::type::unread);
            return;
        }
        key.ch = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
                 (static_cast<char32_t>(unit) - 0xDC00);
        report(w, key);
        return;
    }
    w.high_surrogate = 0;
    key.ch = static_cast<char32_t>(unit);
    report(w, key);
}

// The keys that type no character, by name.
bool name_key(DWORD vk, raw_key& key) {
    using t = raw_key::type;
    if (vk >= VK_F1 && vk <= VK_F24) {
        key.what = t::function;
        key.number = static_cast<int>(vk - VK_F1) + 1;
        return true;
    }
    switch (vk) {
        case VK_BACK:
            key.what = t::backspace;
            return true;
        case VK_RETURN:
            key.what = t::enter;
            return true;
        case VK_TAB:
            key.what = t::tab;
            return true;
        case VK_ESCAPE:
            key.what = t::escape;
            return true;
        case VK_LEFT:
            key.what = t::left;
            return true;
        case VK_RIGHT:
            key.what = t::right;
            return true;
        case VK_UP:
            key.what = t::up;
            return true;
        case VK_DOWN:
            key.what = t::down;
            return true;
        case VK_HOME:
            key.what = t::home;
            return true;
        case VK_END:
            key.what = t::end;
            return true;
        case VK_PRIOR:
            key.what = t::page_up;
            return true;
        case VK_NEXT:
            key.what = t::page_down;
            return true;
        case VK_DELETE:
            key.what = t::delete_key;
            return true;
        case VK_INSERT:
            key.what = t::insert;
            return true;
        default:
            return false;
    }
}

// A key pressed with a chord: the character it has without modifiers (the letter of Ctrl+C),
// read without touching the keyboard state, or a key of its own when it has none.
raw_key plain_key(DWORD vk, HKL layout, raw_key key) {
    UINT c = MapVirtualKeyExW(vk, MAPVK_VK_TO_CHAR, layout) & 0xFFFF;
    if (c >= L'A' && c <= L'Z')
        c += L'a' - L'A';
    if (c) {
        key.what = raw_key::type::character;
        key.ch = static_cast<char32_t>(c);
    } else {
        key.what = raw_key::type::other;
    }
    return key;
}

// A key press of the user's, as the window in front takes it.
void translate_press(watcher& w, const watched_event& e) {
    // A character sent as itself (an on-screen keyboard, another program's SendInput): no
    // modifier changes it.
    if (e.vk == VK_PACKET) {
        report_unit(w, static_cast<wchar_t>(e.scan), raw_key{});
        return;
    }
    raw_key key = held_modifiers(w);
    if (name_key(e.vk, key)) {
        report_key(w, key);
        return;
    }
    DWORD thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    HKL layout = GetKeyboardLayout(thread);
    // AltGr is Ctrl and Alt together; either of them alone, or the Windows key, makes a chord.
    const bool altgr = key.ctrl && key.alt;
    if (key.win || ((key.ctrl || key.alt) && !altgr)) {
        report_key(w, plain_key(e.vk, layout, key));
        return;
    }
    // The layout of the window in front, with the modifiers as the hook saw them.
    BYTE state[256] = {};
    if (key.shift)
        state[VK_SHIFT] = state[w.shift_l ? VK_LSHIFT : VK_RSHIFT] = 0x80;
    if (altgr) {
        state[VK_CONTROL] = state[VK_MENU] = 0x80;
        state[VK_LCONTROL] = state[VK_RMENU] = 0x80;
    }
    if (w.caps)
        state[VK_CAPITAL] = 0x01;
    if (w.num)
        state[VK_NUMLOCK] = 0x01;
    wchar_t out[8] = {};
    // Flag 4 leaves the system's keyboard state alone (Windows 10 and later), so a dead
    // key still accents the next letter in the window the user types in. Wine's X11
    // driver keeps no such state for a lookup, whatever the flag.
    const UINT keep_state = 0x4;
    UINT scan = e.scan | ((e.flags & LLKHF_EXTENDED) ? 0xE000 : 0);
    int n = ToUnicodeEx(e.vk, scan, state, out, 8, keep_state, layout);
    if (n == 0) {
        // Ctrl and Alt that give this key no character of the layout are a chord after all;
        // without them, it is a key that types nothing (Menu, Print, a media key).
        if (altgr) {
            key = plain_key(e.vk, layout, key);
        } else {
            key.what = raw_key::type::other;
        }
        report_key(w, key);
        return;
    }
    // The layout used Ctrl and Alt to type the character.
    raw_key typed;
    typed.shift = key.shift;
    if (n < 0) {
        // A dead key writes nothing yet; a second one writes both accents.
        w.high_surrogate = 0;
        if (!w.dead) {
            w.dead = out[0];
            return;
        }
        wchar_t first = w.dead;
        w.dead = 0;
        report_unit(w, first, typed);
        report_unit(w, out[0], typed);
        return;
    }
    std::wstring chars(out, static_cast<std::size_t>(n));
    if (w.dead) {
        wchar_t accent = w.dead;
        w.dead = 0;
        if (n == 1)
            chars = compose(accent, out[0]);
    }
    for (wchar_t unit : chars)
        report_unit(w, unit, typed);
}

void translate(watcher& w, const watched_event& e) {
    if (e.flags & click_flag) {
        report_event(w, raw_key::type::click);
        return;
    }
    bool up = (e.flags & LLKHF_UP) != 0;
    if (is_modifier(e.vk)) {
        track_modifier(w, e.vk, !up);
        if (!up) {
            raw_key key = held_modifiers(w);
            key.what = raw_key::type::modifier;
            report(w, key);
        }
        return;
    }
    if (up)
        return;
    HWND front = GetForegroundWindow();
    if (front != w.front) {
        w.front = front;
        report_event(w, raw_key::type::front_changed);
    }
    translate_press(w, e);
}

// The modifiers and locks as the system has them now.
void read_modifiers(watcher& w) {
    w.shift_l = GetAsyncKeyState(VK_LSHIFT) < 0;
    w.shift_r = GetAsyncKeyState(VK_RSHIFT) < 0;
    w.ctrl_l = GetAsyncKeyState(VK_LCONTROL) < 0;
    w.ctrl_r = GetAsyncKeyState(VK_RCONTROL) < 0;
    w.alt_l = GetAsyncKeyState(VK_LMENU) < 0;
    w.alt_r = GetAsyncKeyState(VK_RMENU) < 0;
    w.win_l = GetAsyncKeyState(VK_LWIN) < 0;
    w.win_r = GetAsyncKeyState(VK_RWIN) < 0;
    w.caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    w.num = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    w.caps_held = GetAsyncKeyState(VK_CAPITAL) < 0;
    w.num_held = GetAsyncKeyState(VK_NUMLOCK) < 0;
}

void forget_typed(watcher& w) {
    w.queue.fill(watched_event{});
    w.head = w.count = 0;
    w.overflow = false;
    w.dead = 0;
    w.high_surrogate = 0;
}

}  // namespace

// Both hooks or neither. The modifiers start as the system has them now.
bool win32_keyboard_watch::watch(bool on) {
    watcher& w = the_watcher;
    if (!on) {
        if (w.keyboard)
            UnhookWindowsHookEx(w.keyboard);
        if (w.mouse)
            UnhookWindowsHookEx(w.mouse);
        w.keyboard = w.mouse = nullptr;
        forget_typed(w);
        p_.stop_front_check();
        return true;
    }
    if (w.keyboard)
        return true;
    w.owner = &p_;
    w.window = p_.tray_hwnd_;
    forget_typed(w);
    read_modifiers(w);
    w.front = GetForegroundWindow();
    w.keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook, p_.instance_, 0);
    w.mouse = w.keyboard ? SetWindowsHookExW(WH_MOUSE_LL, mouse_hook, p_.instance_, 0) : nullptr;
    if (!w.mouse) {
        if (w.keyboard)
            UnhookWindowsHookEx(w.keyboard);
        w.keyboard = nullptr;
        return false;
    }
    return true;
}

bool win32_platform::keyboard_watched() const {
    return the_watcher.keyboard != nullptr;
}

// The queue is read one event at a time, so a handler that runs a message loop of its own
// (and so this handler again) sees each event once and in order.
void win32_platform::read_watched_keys() {
    watcher& w = the_watcher;
    w.posted = false;
    struct reporting {
        bool& flag;
        bool was;
        explicit reporting(bool& f) : flag(f), was(f) { flag = true; }
        ~reporting() { flag = was; }
    } during(reporting_typed_);
    // Keys were lost: what was typed is not known, nor which modifiers the lost events
    // pressed or released.
    if (w.overflow) {
        forget_typed(w);
        read_modifiers(w);
        report_event(w, raw_key::type::unread);
        return;
    }
    while (w.count > 0 && w.keyboard) {
        watched_event e = w.queue[w.head];
        w.queue[w.head] = watched_event{};
        w.head = (w.head + 1) % queue_size;
        --w.count;
        translate(w, e);
    }
    watch_front_while_typing();
}

// Another window brought to the front and back again between two keys, by a program and
// without any input, leaves the caret elsewhere: the matcher must hear of it. The
// foreground hook tells; where it tells nothing (Wine reports no foreground changes), the
// window in front is looked at while the user types and for a little while after, and
// never while the keyboard rests.
void win32_platform::watch_front_while_typing() {
    if (foreground_events_seen_ || !the_watcher.keyboard)
        return;
    last_key_tick_ = GetTickCount64();
    if (!front_check_on_)
        front_check_on_ = SetTimer(tray_hwnd_, front_check_timer, front_check_ms, nullptr) != 0;
}

void win32_platform::stop_front_check() {
    KillTimer(tray_hwnd_, front_check_timer);
    front_check_on_ = false;
}

void win32_platform::check_front_window() {
    if (foreground_events_seen_ || !the_watcher.keyboard ||
        GetTickCount64() - last_key_tick_ > front_check_after_key_ms) {
        stop_front_check();
        return;
    }
    report_foreground(GetForegroundWindow());
}

bool win32_keyboard_watch::focus_is_password() {
    HWND front = GetForegroundWindow();
    if (!front)
        return false;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(front, nullptr), &info) || !info.hwndFocus)
        return false;
    return (GetWindowLongPtrW(info.hwndFocus, GWL_STYLE) & ES_PASSWORD) != 0;
}

std::vector<std::string> win32_keyboard_watch::program_names(window_handle w) {
    HWND h = reinterpret_cast<HWND>(w.id);
    DWORD pid = 0;
    if (!h || !GetWindowThreadProcessId(h, &pid) || !pid)
        return {};
    unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process)
        return {};
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    BOOL ok = QueryFullProcessImageNameW(process.get(), 0, path, &size);
    process.close();
    if (!ok)
        return {};
    std::wstring name(path, size);
    std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(std::towlower(c));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, L".exe") == 0)
        name.resize(name.size() - 4);
    return {from_wide(name)};
}

}  // namespace pastrel
