#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include "forms/control.h"
#include "forms/msgbox.h"
#include "forms/view_rules.h"
#include "platform/win32/dpi.h"
#include "platform/win32/form_window.h"
#include "win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

bool win32_user_interface::tray(const tray_request& request) {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = p_.tray_hwnd_;
    nid.uID = tray_icon_id;
    DWORD op = NIM_ADD;
    if (request.op == tray_op::remove) {
        op = NIM_DELETE;
    } else {
        op = request.op == tray_op::add ? NIM_ADD : NIM_MODIFY;
        nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        nid.uCallbackMessage = tray_callback_message;
        int size = system_metric_for_dpi(SM_CXSMICON, dpi_for_system());
        nid.hIcon = p_.icon(request.picture == tray_picture::alternate ? alternate_icon_resource
                                                                       : normal_icon_resource,
                            size);
        std::wstring tip = to_wide(request.tip);
        lstrcpynW(nid.szTip, tip.c_str(), static_cast<int>(sizeof nid.szTip / sizeof(wchar_t)));
    }
    BOOL ok = Shell_NotifyIconW(op, &nid);
    if (request.op == tray_op::remove)
        p_.tray_shown_ = false;
    else if (ok)
        p_.tray_shown_ = true;
    return ok != FALSE;
}

// A balloon at the icon: the shell shows it and takes it away again, and nothing waits.
bool win32_user_interface::notify(const std::string& title, const std::string& message) {
    if (!p_.tray_shown_)
        return false;
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = p_.tray_hwnd_;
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
int win32_user_interface::popup_menu(const std::vector<popup_item>& items) {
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
    SetForegroundWindow(p_.tray_hwnd_);
    p_.in_popup_ = true;
    p_.hotkey_after_popup_ = false;
    UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | align, at.x, at.y, 0,
                       p_.tray_hwnd_, nullptr));
    p_.in_popup_ = false;
    PostMessageW(p_.tray_hwnd_, WM_NULL, 0, 0);
    DestroyMenu(menu);
    // The hotkey closed the menu: its picker opens from the event loop, once the click's
    // handler has ended.
    if (p_.hotkey_after_popup_) {
        p_.hotkey_after_popup_ = false;
        p_.press_hotkey_later();
    }
    p_.raise_kept_error();
    if (chosen == 0 || chosen > items.size() || items[chosen - 1].separator)
        return -1;
    return static_cast<int>(chosen - 1);
}

void win32_user_interface::attach_form(form& f) {
    for (const auto& fw : p_.forms_) {
        if (&fw->model() == &f)
            return;
    }
    p_.forms_.push_back(std::make_unique<form_window>(p_, f));
}

// The form shows with every other window of the program disabled, and a message loop of
// its own runs until the form is hidden (or the program ends).
void win32_user_interface::run_modal(form& f) {
    attach_form(f);
    form_window* fw = nullptr;
    for (const auto& w : p_.forms_) {
        if (&w->model() == &f)
            fw = w.get();
    }
    std::vector<HWND> disabled;
    for (const auto& w : p_.forms_) {
        if (w.get() != fw && IsWindowEnabled(w->hwnd())) {
            EnableWindow(w->hwnd(), FALSE);
            disabled.push_back(w->hwnd());
        }
    }
    ++p_.modal_depth_;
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
        p_.dispatch(msg);
    }
    --p_.modal_depth_;
    for (HWND h : disabled)
        EnableWindow(h, TRUE);
    if (f.visible())
        f.set_visible(false);
}

box_answer win32_user_interface::message_box(const box_request& box) {
    static const UINT button_sets[] = {MB_OK,          MB_OKCANCEL, MB_ABORTRETRYIGNORE,
                                       MB_YESNOCANCEL, MB_YESNO,    MB_RETRYCANCEL};
    static const UINT icons[] = {0, MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
                                 MB_ICONASTERISK};
    static const UINT defaults[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    UINT flags =
        button_sets[static_cast<int>(box.buttons)] | icons[static_cast<int>(box.icon)] |
        defaults[box.default_button >= 0 && box.default_button <= 2 ? box.default_button : 0] |
        MB_SETFOREGROUND;
    HWND owner = p_.active_owner();
    if (!owner)
        flags |= MB_TOPMOST;
    int answer = MessageBoxW(owner, to_wide(box.prompt).c_str(), to_wide(box.title).c_str(), flags);
    p_.raise_kept_error();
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

// The system takes the file types as pairs of a description and its patterns (split by
// ";"), each ended by a NUL, and the list by one more.
namespace {

// The dialog's type list: each description and its patterns, every part ended by a NUL.
std::wstring filter_pairs(const std::vector<file_filter>& filters) {
    std::wstring pairs;
    for (const file_filter& f : filters) {
        pairs += to_wide(f.description);
        pairs.push_back(L'\0');
        for (std::size_t i = 0; i < f.patterns.size(); ++i) {
            if (i != 0)
                pairs.push_back(L';');
            pairs += to_wide(f.patterns[i]);
        }
        pairs.push_back(L'\0');
    }
    pairs.push_back(L'\0');
    return pairs;
}

}  // namespace

std::string win32_platform::file_dialog(const std::vector<file_filter>& filters,
                                        const std::string& title,
                                        const std::string* save_name) {
    std::wstring pairs = filter_pairs(filters);
    std::wstring file(32768, L'\0');
    if (save_name) {
        std::wstring name = to_wide(*save_name);
        file.replace(0, std::min(name.size(), file.size() - 1), name.substr(0, file.size() - 1));
    }
    std::wstring wtitle = to_wide(title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = active_owner();
    ofn.lpstrFilter = filters.empty() ? nullptr : pairs.c_str();
    ofn.lpstrFile = &file[0];
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = wtitle.empty() ? nullptr : wtitle.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    bool chosen;
    std::wstring ext;
    if (save_name) {
        ofn.Flags |= OFN_OVERWRITEPROMPT;
        // The first type's extension goes on a name typed without one.
        if (!filters.empty() && !filters[0].patterns.empty() &&
            filters[0].patterns[0].rfind("*.", 0) == 0)
            ext = to_wide(filters[0].patterns[0].substr(2));
        ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
        chosen = GetSaveFileNameW(&ofn) != 0;
    } else {
        ofn.Flags |= OFN_FILEMUSTEXIST;
        chosen = GetOpenFileNameW(&ofn) != 0;
    }
    if (!chosen)
        return std::string();
    return from_wide(file.c_str(), wcslen(file.c_str()));
}

std::string win32_user_interface::open_file_dialog(const std::vector<file_filter>& filters,
                                                   const std::string& title) {
    return p_.file_dialog(filters, title, nullptr);
}

std::string win32_user_interface::save_file_dialog(const std::vector<file_filter>& filters,
                                                   const std::string& title,
                                                   const std::string& file_name) {
    return p_.file_dialog(filters, title, &file_name);
}

screen_metrics win32_user_interface::screen() {
    UINT dpi = dpi_for_system();
    screen_metrics m;
    m.width_twips = px_to_twips(GetSystemMetrics(SM_CXSCREEN), dpi);
    m.height_twips = px_to_twips(GetSystemMetrics(SM_CYSCREEN), dpi);
    m.twips_per_pixel_x = MulDiv(1, 1440, static_cast<int>(dpi));
    m.twips_per_pixel_y = m.twips_per_pixel_x;
    return m;
}

}  // namespace pastrel
