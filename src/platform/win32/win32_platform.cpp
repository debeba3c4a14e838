#include "platform/win32/win32_platform.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <stdexcept>

#include "forms/control.h"
#include "forms/msgbox.h"
#include "forms/view_rules.h"
#include "platform/win32/dpi.h"
#include "platform/win32/form_window.h"
#include "platform/win32/wide.h"

namespace pastrel {

namespace {

// The one platform of the process, for the callbacks that carry no context.
win32_platform* the_platform = nullptr;

}  // namespace

win32_platform::win32_platform(HINSTANCE instance)
    : instance_(instance), store_(make_registry_store("")) {
    the_platform = this;
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_TAB_CLASSES | ICC_STANDARD_CLASSES | ICC_HOTKEY_CLASS;
    InitCommonControlsEx(&icc);
    form_window::register_class(instance_);
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    own_format_ = RegisterClipboardFormatW(own_clipboard_format);
    watch_query_ = RegisterWindowMessageW(watch_query_name);
    create_tray_window();
}

win32_platform::~win32_platform() {
    if (tray_shown_)
        tray({tray_op::remove, tray_picture::normal, std::string()});
    close_down();
    PlaySoundW(nullptr, nullptr, 0);
    if (tray_hwnd_)
        DestroyWindow(tray_hwnd_);
    for (auto& [key, icon] : icons_)
        DestroyIcon(icon);
    the_platform = nullptr;
}

// A hidden top-level window rather than a message-only one: only top-level windows hear
// the shell's "TaskbarCreated" broadcast. Without it the program has no tray icon, menu or
// clipboard watch, so start-up ends with the reason.
void win32_platform::create_tray_window() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = tray_proc;
    wc.hInstance = instance_;
    wc.lpszClassName = tray_window_class;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error(window_failure_message(GetLastError()));
    tray_hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, tray_window_class, L"Varnock Pastrel", WS_POPUP,
                                 0, 0, 0, 0, nullptr, nullptr, instance_, this);
    if (!tray_hwnd_)
        throw std::runtime_error(window_failure_message(GetLastError()));
    // A refused listener leaves a timer that looks at the clipboard's sequence number.
    clipboard_sequence_ = GetClipboardSequenceNumber();
    if (!AddClipboardFormatListener(tray_hwnd_)) {
        clipboard_polled_ = true;
        SetTimer(tray_hwnd_, clipboard_check_timer, clipboard_check_ms, nullptr);
    }
    // Without the hook the window in front is still looked at on every notification of the
    // tray icon (handle_tray_window), which is how Type-It finds its target under Wine.
    foreground_hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                       on_win_event, 0, 0, WINEVENT_OUTOFCONTEXT);
}

// One report for each content another program put there: the system may announce one
// change more than once, and the program's own deliveries and restores are no change to
// report.
void win32_platform::check_clipboard_sequence() {
    DWORD now = GetClipboardSequenceNumber();
    if (now == clipboard_sequence_)
        return;
    clipboard_sequence_ = now;
    if (clipboard_is_own())
        return;
    if (on_clipboard_changed)
        on_clipboard_changed();
}

LRESULT CALLBACK win32_platform::tray_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self =
            static_cast<win32_platform*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->tray_hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<win32_platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        return self->handle_tray_window(msg, wp, lp);
    } catch (...) {
        self->keep_error(std::current_exception());
        return 0;
    }
}

LRESULT win32_platform::handle_tray_window(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == tray_callback_message) {
        // Wine sends no foreground events to the hook: the window in front is looked at on
        // every notification of the icon (the pointer moving over it comes before the
        // click), so Type-It still knows its target. A click makes the tray host the
        // foreground window each time, so the look is taken even when that is unchanged.
        report_foreground(GetForegroundWindow(), LOWORD(lp) != WM_MOUSEMOVE);
        // The clicks the program answers; the pointer's moves and the releases are not.
        tray_click click;
        switch (LOWORD(lp)) {
            case WM_LBUTTONDOWN:
                click = tray_click::left_down;
                break;
            case WM_RBUTTONDOWN:
                click = tray_click::right_down;
                break;
            case WM_LBUTTONDBLCLK:
                click = tray_click::left_double;
                break;
            default:
                return 0;
        }
        if (on_tray_click)
            on_tray_click(click);
        return 0;
    }
    if (handle_background(msg, wp, lp))
        return 0;
    if (msg == watch_query_ && watch_query_ != 0)
        return keyboard_watched() ? 1 : 0;
    if (msg == taskbar_created_ && taskbar_created_ != 0) {
        tray_shown_ = false;
        if (on_tray_recreated)
            on_tray_recreated();
        return 0;
    }
    if (handle_paste_message(msg, wp))
        return 0;
    switch (msg) {
        case WM_HOTKEY:
            hotkey_pressed();
            return 0;
        case watch_message:
            read_watched_keys();
            return 0;
        case WM_CLIPBOARDUPDATE:
            check_clipboard_sequence();
            return 0;
        case WM_TIMER:
            if (wp == clipboard_check_timer && clipboard_polled_)
                check_clipboard_sequence();
            else if (wp == front_check_timer)
                check_front_window();
            return 0;
        case WM_CLOSE:
            // The program's only window that lives as long as it does: an uninstaller or
            // an updater that finds it asks the program to end here, and it ends as
            // through Exit. The window itself goes with the program.
            if (on_exit_requested)
                on_exit_requested();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(tray_hwnd_, msg, wp, lp);
}

void CALLBACK win32_platform::on_win_event(HWINEVENTHOOK hook,
                                           DWORD event,
                                           HWND hwnd,
                                           LONG object,
                                           LONG child,
                                           DWORD thread,
                                           DWORD time) {
    (void)hook;
    (void)thread;
    (void)time;
    if (event != EVENT_SYSTEM_FOREGROUND || object != OBJID_WINDOW || child != CHILDID_SELF)
        return;
    if (!the_platform)
        return;
    if (!the_platform->foreground_events_seen_) {
        the_platform->foreground_events_seen_ = true;
        the_platform->stop_front_check();
    }
    the_platform->report_foreground(hwnd);
}

void win32_platform::report_foreground(HWND front, bool always) {
    if (front == reported_foreground_ && !always)
        return;
    reported_foreground_ = front;
    if (!on_foreground_changed)
        return;
    try {
        on_foreground_changed();
    } catch (...) {
        keep_error(std::current_exception());
    }
}

bool win32_platform::acquire_single_instance() {
    // One instance per user session: the mutex lives in the session's Local namespace.
    instance_mutex_.reset(CreateMutexW(nullptr, FALSE, single_instance_name));
    if (!instance_mutex_)
        return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        instance_mutex_.close();
        return false;
    }
    return true;
}

HICON win32_platform::icon(int resource, int size) {
    auto key = std::make_pair(resource, size);
    auto it = icons_.find(key);
    if (it != icons_.end())
        return it->second;
    HICON h = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    icons_[key] = h;
    return h;
}

bool win32_platform::tray(const tray_request& request) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = tray_hwnd_;
    nid.uID = tray_icon_id;
    DWORD op = NIM_ADD;
    if (request.op == tray_op::remove) {
        op = NIM_DELETE;
    } else {
        op = request.op == tray_op::add ? NIM_ADD : NIM_MODIFY;
        nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        nid.uCallbackMessage = tray_callback_message;
        int size = system_metric_for_dpi(SM_CXSMICON, dpi_for_system());
        nid.hIcon = icon(request.picture == tray_picture::alternate ? alternate_icon_resource
                                                                    : normal_icon_resource,
                         size);
        std::wstring tip = to_wide(request.tip);
        lstrcpynW(nid.szTip, tip.c_str(), static_cast<int>(sizeof nid.szTip / sizeof(wchar_t)));
    }
    BOOL ok = Shell_NotifyIconW(op, &nid);
    if (request.op == tray_op::remove)
        tray_shown_ = false;
    else if (ok)
        tray_shown_ = true;
    return ok != FALSE;
}

// A balloon at the icon: the shell shows it and takes it away again, and nothing waits.
bool win32_platform::notify(const std::string& title, const std::string& message) {
    if (!tray_shown_)
        return false;
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = tray_hwnd_;
    nid.uID = tray_icon_id;
    nid.uFlags = NIF_INFO;
    nid.dwInfoFlags = NIIF_WARNING;
    std::wstring wide_title = to_wide(title);
    std::wstring wide_message = to_wide(message);
    // The shell takes 63 and 255 characters; a longer text ends with an ellipsis.
    auto copy = [](wchar_t* to, std::size_t room, const std::wstring& from) {
        std::wstring text = from;
        if (text.size() >= room) {
            text.resize(room - 2);
            if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
                text.pop_back();  // never half a character
            text += L'\x2026';
        }
        lstrcpynW(to, text.c_str(), static_cast<int>(room));
    };
    copy(nid.szInfoTitle, sizeof nid.szInfoTitle / sizeof(wchar_t), wide_title);
    copy(nid.szInfo, sizeof nid.szInfo / sizeof(wchar_t), wide_message);
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

// Each item's command id is its position plus one; 0 is no choice.
int win32_platform::popup_menu(const std::vector<popup_item>& items) {
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const popup_item& item = items[i];
        if (item.separator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT id = static_cast<UINT>(i + 1);
        UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED);
        AppendMenuW(menu, flags, id, to_wide(item.text).c_str());
        if (item.bold)
            SetMenuDefaultItem(menu, id, FALSE);
    }
    POINT at{};
    GetCursorPos(&at);
    // The menu opens from the pointer towards the middle of the screen, with no entry
    // under the pointer: the second click of a double click on the icon then lands
    // outside the menu and closes it instead of choosing the entry it would cover.
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT& a = mi.rcMonitor;
    popup_direction d =
        popup_direction_at(at.x, at.y, {a.left, a.top, a.right - a.left, a.bottom - a.top});
    UINT align = (d.leftwards ? TPM_RIGHTALIGN : TPM_LEFTALIGN) |
                 (d.upwards ? TPM_BOTTOMALIGN : TPM_TOPALIGN);
    // A right- or bottom-aligned menu ends just before the pointer; a left- or top-aligned
    // one starts just after it. The system keeps it on the screen.
    if (!d.leftwards)
        ++at.x;
    if (!d.upwards)
        ++at.y;
    // The menu only closes on a click elsewhere when its window is in front, and the
    // message posted after it ends the shell's menu mode.
    SetForegroundWindow(tray_hwnd_);
    in_popup_ = true;
    hotkey_after_popup_ = false;
    UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | align, at.x, at.y, 0,
                       tray_hwnd_, nullptr));
    in_popup_ = false;
    PostMessageW(tray_hwnd_, WM_NULL, 0, 0);
    DestroyMenu(menu);
    // The hotkey closed the menu: its picker opens from the event loop, once the click's
    // handler has ended.
    if (hotkey_after_popup_) {
        hotkey_after_popup_ = false;
        press_hotkey_later();
    }
    raise_kept_error();
    if (chosen == 0 || chosen > items.size() || items[chosen - 1].separator)
        return -1;
    return static_cast<int>(chosen - 1);
}

void win32_platform::attach_form(form& f) {
    for (const auto& fw : forms_) {
        if (&fw->model() == &f)
            return;
    }
    forms_.push_back(std::make_unique<form_window>(*this, f));
}

HWND win32_platform::active_owner() const {
    HWND owner = nullptr;
    for (const auto& fw : forms_) {
        if (IsWindowVisible(fw->hwnd()) && IsWindowEnabled(fw->hwnd()))
            owner = fw->hwnd();
    }
    return owner;
}

// The form shows with every other window of the program disabled, and a message loop of
// its own runs until the form is hidden (or the program ends).
void win32_platform::run_modal(form& f) {
    attach_form(f);
    form_window* fw = nullptr;
    for (const auto& w : forms_) {
        if (&w->model() == &f)
            fw = w.get();
    }
    std::vector<HWND> disabled;
    for (const auto& w : forms_) {
        if (w.get() != fw && IsWindowEnabled(w->hwnd())) {
            EnableWindow(w->hwnd(), FALSE);
            disabled.push_back(w->hwnd());
        }
    }
    ++modal_depth_;
    // The form's load handler has placed it (the About box centres itself); the focus goes
    // where the handler put it, or to the first control of the Tab order.
    if (!f.visible())
        f.set_visible(true);
    MSG msg;
    while (f.visible()) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        dispatch(msg);
    }
    --modal_depth_;
    for (HWND h : disabled)
        EnableWindow(h, TRUE);
    if (f.visible())
        f.set_visible(false);
}

void win32_platform::dispatch(MSG& msg) {
    if (msg.hwnd && (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)) {
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        for (const auto& fw : forms_) {
            if (fw->hwnd() == root && fw->handle_key(msg))
                return;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    raise_kept_error();
}

void win32_platform::raise_kept_error() {
    if (!pending_error_)
        return;
    std::exception_ptr e = pending_error_;
    pending_error_ = nullptr;
    std::rethrow_exception(e);
}

int win32_platform::run() {
    MSG msg;
    int code = 1;
    try {
        for (;;) {
            BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0)
                code = static_cast<int>(msg.wParam);
            if (got <= 0)
                break;
            dispatch(msg);
        }
    } catch (...) {
        // An error no handler took ends the program; its windows go before its forms.
        close_down();
        throw;
    }
    close_down();
    return code;
}

// The forms and the handlers belong to the program, which ends right after the loop: the
// windows go first, and nothing calls into the program any more.
void win32_platform::close_down() {
    set_hotkey(std::nullopt);
    on_hotkey = nullptr;
    watch_keyboard(false);
    on_typed = nullptr;
    forms_.clear();
    if (foreground_hook_)
        UnhookWinEvent(foreground_hook_);
    foreground_hook_ = nullptr;
    if (tray_hwnd_)
        RemoveClipboardFormatListener(tray_hwnd_);
    on_tray_click = nullptr;
    on_clipboard_changed = nullptr;
    on_foreground_changed = nullptr;
    on_tray_recreated = nullptr;
    on_exit_requested = nullptr;
    stop_background();
}

void win32_platform::quit() {
    PostQuitMessage(0);
}

box_answer win32_platform::message_box(const box_request& box) {
    static const UINT button_sets[] = {MB_OK,          MB_OKCANCEL, MB_ABORTRETRYIGNORE,
                                       MB_YESNOCANCEL, MB_YESNO,    MB_RETRYCANCEL};
    static const UINT icons[] = {0, MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
                                 MB_ICONASTERISK};
    static const UINT defaults[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    UINT flags =
        button_sets[static_cast<int>(box.buttons)] | icons[static_cast<int>(box.icon)] |
        defaults[box.default_button >= 0 && box.default_button <= 2 ? box.default_button : 0] |
        MB_SETFOREGROUND;
    HWND owner = active_owner();
    if (!owner)
        flags |= MB_TOPMOST;
    int answer = MessageBoxW(owner, to_wide(box.prompt).c_str(), to_wide(box.title).c_str(), flags);
    raise_kept_error();
    switch (answer) {
        case IDCANCEL:
            return box_answer::cancel;
        case IDABORT:
            return box_answer::abort;
        case IDRETRY:
            return box_answer::retry;
        case IDIGNORE:
            return box_answer::ignore;
        case IDYES:
            return box_answer::yes;
        case IDNO:
            return box_answer::no;
        default:
            return box_answer::ok;
    }
}

std::string window_failure_message(unsigned long error) {
    return "Pastrel could not create its windows (system error " + std::to_string(error) +
           ") and cannot run.";
}

std::unique_ptr<platform> make_platform(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return std::make_unique<win32_platform>(GetModuleHandleW(nullptr));
}

}  // namespace pastrel
