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
#include "win32/wide.h"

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
        ui_role_.tray({tray_op::remove, tray_picture::normal, std::string()});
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
    if (clipboard_role_.is_own())
        return;
    if (clipboard_role_.on_changed)
        clipboard_role_.on_changed();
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
        if (ui_role_.on_tray_click)
            ui_role_.on_tray_click(click);
        return 0;
    }
    if (handle_background(msg, wp, lp))
        return 0;
    if (msg == watch_query_ && watch_query_ != 0)
        return keyboard_watched() ? 1 : 0;
    if (msg == taskbar_created_ && taskbar_created_ != 0) {
        tray_shown_ = false;
        if (ui_role_.on_tray_recreated)
            ui_role_.on_tray_recreated();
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
            if (system_role_.on_exit_requested)
                system_role_.on_exit_requested();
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
    if (!desktop_role_.on_foreground_changed)
        return;
    try {
        desktop_role_.on_foreground_changed();
    } catch (...) {
        keep_error(std::current_exception());
    }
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

HWND win32_platform::active_owner() const {
    HWND owner = nullptr;
    for (const auto& fw : forms_) {
        if (IsWindowVisible(fw->hwnd()) && IsWindowEnabled(fw->hwnd()))
            owner = fw->hwnd();
    }
    return owner;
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

// The forms and the handlers belong to the program, which ends right after the loop: the
// windows go first, and nothing calls into the program any more.
void win32_platform::close_down() {
    desktop_role_.set_hotkey(std::nullopt);
    desktop_role_.on_hotkey = nullptr;
    keyboard_role_.watch(false);
    keyboard_role_.on_typed = nullptr;
    forms_.clear();
    if (foreground_hook_)
        UnhookWinEvent(foreground_hook_);
    foreground_hook_ = nullptr;
    if (tray_hwnd_)
        RemoveClipboardFormatListener(tray_hwnd_);
    ui_role_.on_tray_click = nullptr;
    clipboard_role_.on_changed = nullptr;
    desktop_role_.on_foreground_changed = nullptr;
    ui_role_.on_tray_recreated = nullptr;
    system_role_.on_exit_requested = nullptr;
    stop_background();
}

void win32_platform::keep_current_error() {
    if (the_platform)
        the_platform->keep_error(std::current_exception());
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
