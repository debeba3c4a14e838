#include "platform/win32/picker_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "forms/view_rules.h"
#include "picker/hotkey.h"
#include "platform/win32/form_window.h"
#include "platform/win32/hotkey_keys.h"
#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

namespace pastrel {

namespace {

constexpr UINT_PTR hotkey_subclass_id = 2;
// Posted to a form window that lost the activation, to look again once the change is over.
constexpr UINT check_deactivated_message = WM_APP + 2;
// Set on a hotkey control while a key that empties it is handled.
const wchar_t* const cleared_mark = L"Pastrel.HotkeyCleared";

bool as_special_key(WPARAM vk, special_key& key) {
    switch (vk) {
        case VK_UP:
            key = special_key::up;
            return true;
        case VK_DOWN:
            key = special_key::down;
            return true;
        case VK_PRIOR:
            key = special_key::page_up;
            return true;
        case VK_NEXT:
            key = special_key::page_down;
            return true;
        case VK_HOME:
            key = special_key::home;
            return true;
        case VK_END:
            key = special_key::end;
            return true;
        case VK_RETURN:
            key = special_key::enter;
            return true;
        case VK_ESCAPE:
            key = special_key::escape;
            return true;
        default:
            return false;
    }
}

// The system's name of the key with this scan code, on the navigation block when
// `extended`.
std::wstring key_name(UINT scan, bool extended) {
    wchar_t name[64] = {};
    LONG lp = static_cast<LONG>((scan & 0xFF) << 16) | (extended ? (1L << 24) : 0);
    GetKeyNameTextW(lp, name, 64);
    return name;
}

// What the control shows for the combination it holds ("Ctrl + Shift + Ins"), joined as
// the control joins the names; empty while it holds no key. The key is named with its
// extended bit: Wine's control forgets HOTKEYF_EXT and names Insert "KP_Insert", the
// keypad's key, though the main-block Insert is the one the program listens for.
std::wstring hotkey_field_caption(HWND control) {
    WORD value = LOWORD(SendMessageW(control, HKM_GETHOTKEY, 0, 0));
    UINT vk = LOBYTE(value);
    BYTE mods = HIBYTE(value);
    if (vk == 0)
        return std::wstring();
    std::wstring key = key_name(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC),
                                (mods & HOTKEYF_EXT) != 0 || is_extended_key(vk));
    if (key.empty())
        return std::wstring();
    std::wstring caption;
    const std::pair<BYTE, UINT> modifiers[] = {
        {HOTKEYF_CONTROL, VK_CONTROL}, {HOTKEYF_SHIFT, VK_SHIFT}, {HOTKEYF_ALT, VK_MENU}};
    for (const auto& [flag, modifier] : modifiers) {
        if (mods & flag)
            caption += key_name(MapVirtualKeyW(modifier, MAPVK_VK_TO_VSC), false) + L" + ";
    }
    return caption + key;
}

// Draws the caption where and as the control draws its own, with the caret after it.
void draw_hotkey_field(HWND control, HDC dc, const std::wstring& caption) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    selected_object chosen_font(dc, font);
    bool enabled = IsWindowEnabled(control) != FALSE;
    COLORREF old_text = SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    COLORREF old_back = SetBkColor(dc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    int x = GetSystemMetrics(SM_CXBORDER);
    int y = GetSystemMetrics(SM_CYBORDER);
    int length = static_cast<int>(caption.size());
    TextOutW(dc, x, y, caption.c_str(), length);
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), length, &extent);
    SetBkColor(dc, old_back);
    SetTextColor(dc, old_text);
    if (GetFocus() == control)
        SetCaretPos(x + extent.cx, y);
}

// While the control holds a whole combination it is drawn here, with the names of the
// keys the program listens for; while the user presses one, the control draws itself.
LRESULT CALLBACK
hotkey_field_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    (void)id;
    auto* box = reinterpret_cast<text_box*>(data);
    switch (msg) {
        case WM_KILLFOCUS:
            show_hotkey_field(hwnd, box->text());
            break;
        case WM_KEYDOWN:
            // Backspace, Delete and Space empty the control ("None"). Wine's control tells
            // its parent nothing then, and a control without a key also means a modifier
            // pressed with its key still to come: the mark tells the two apart, and the
            // change is told here when the control did not tell it.
            if (wp == VK_BACK || wp == VK_DELETE || wp == VK_SPACE) {
                SetPropW(hwnd, cleared_mark, reinterpret_cast<HANDLE>(1));
                LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
                if (GetPropW(hwnd, cleared_mark) &&
                    LOWORD(SendMessageW(hwnd, HKM_GETHOTKEY, 0, 0)) == 0)
                    SendMessageW(GetParent(hwnd), WM_COMMAND,
                                 MAKEWPARAM(GetDlgCtrlID(hwnd), EN_CHANGE),
                                 reinterpret_cast<LPARAM>(hwnd));
                RemovePropW(hwnd, cleared_mark);
                return result;
            }
            break;
        case WM_PAINT:
        case WM_PRINTCLIENT: {
            std::wstring caption = hotkey_field_caption(hwnd);
            if (caption.empty())
                break;
            if (msg == WM_PRINTCLIENT) {
                draw_hotkey_field(hwnd, reinterpret_cast<HDC>(wp), caption);
                return 0;
            }
            paint_dc dc(hwnd);
            draw_hotkey_field(hwnd, dc.get(), caption);
            return 0;
        }
        case WM_SETFOCUS: {
            // The control puts its new caret where its own drawing ended.
            LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
            if (!hotkey_field_caption(hwnd).empty())
                InvalidateRect(hwnd, nullptr, TRUE);
            return result;
        }
        case WM_NCDESTROY:
            RemovePropW(hwnd, cleared_mark);
            RemoveWindowSubclass(hwnd, hotkey_field_proc, hotkey_subclass_id);
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

COLORREF blend(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}

}  // namespace

// Inside a dialog-like window Enter and Escape would press the default and the Cancel
// button: the edit asks for them itself. The characters they make are no text.
bool special_key_message(HWND edit,
                         text_box& box,
                         UINT msg,
                         WPARAM wp,
                         LPARAM lp,
                         LRESULT& result) {
    if (!box.on_special_key || box.multi_line)
        return false;
    special_key key{};
    switch (msg) {
        case WM_GETDLGCODE: {
            const MSG* m = reinterpret_cast<const MSG*>(lp);
            if (!m || m->message != WM_KEYDOWN || !as_special_key(m->wParam, key))
                return false;
            result = DefSubclassProc(edit, msg, wp, lp) | DLGC_WANTMESSAGE;
            return true;
        }
        case WM_KEYDOWN:
            if (!as_special_key(wp, key))
                return false;
            try {
                if (!box.on_special_key(key))
                    return false;
            } catch (...) {
                win32_platform::keep_current_error();
            }
            result = 0;
            return true;
        case WM_CHAR:
            if (wp != L'\r' && wp != L'\n' && wp != 0x1B)
                return false;
            result = 0;
            return true;
        default:
            return false;
    }
}

void attach_hotkey_field(HWND control, text_box& box) {
    show_hotkey_field(control, box.text());
    SetWindowSubclass(control, hotkey_field_proc, hotkey_subclass_id,
                      reinterpret_cast<DWORD_PTR>(&box));
}

void show_hotkey_field(HWND control, const std::string& text) {
    std::optional<hotkey> h = parse_hotkey(text);
    UINT vk = h ? hotkey_virtual_key(h->key) : 0;
    if (vk == 0) {
        SendMessageW(control, HKM_SETHOTKEY, 0, 0);
        return;
    }
    // The control has no Windows key: a combination with it shows without.
    BYTE mods = 0;
    if (h->ctrl)
        mods |= HOTKEYF_CONTROL;
    if (h->alt)
        mods |= HOTKEYF_ALT;
    if (h->shift)
        mods |= HOTKEYF_SHIFT;
    if (is_extended_key(vk))
        mods |= HOTKEYF_EXT;
    SendMessageW(control, HKM_SETHOTKEY, MAKEWORD(static_cast<BYTE>(vk), mods), 0);
}

std::string hotkey_field_text(HWND control) {
    WORD value = LOWORD(SendMessageW(control, HKM_GETHOTKEY, 0, 0));
    BYTE mods = HIBYTE(value);
    hotkey h;
    h.key = hotkey_key_name(LOBYTE(value));
    h.ctrl = (mods & HOTKEYF_CONTROL) != 0;
    h.alt = (mods & HOTKEYF_ALT) != 0;
    h.shift = (mods & HOTKEYF_SHIFT) != 0;
    if (h.key.empty())
        return std::string();
    std::string text = hotkey_text(h);
    return parse_hotkey(text) ? text : std::string();
}

bool hotkey_field_cleared(HWND control) {
    if (!GetPropW(control, cleared_mark) || LOWORD(SendMessageW(control, HKM_GETHOTKEY, 0, 0)))
        return false;
    RemovePropW(control, cleared_mark);
    return true;
}

int list_row_height(HWND list, HFONT font) {
    window_dc dc(list);
    selected_object chosen_font(dc.get(), font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.get(), &tm);
    return std::max<int>(tm.tmHeight, 1);
}

// The list reserves room for every new row at once and draws once at the end: a few
// thousand rows go in without a visible pause.
void fill_list_rows(HWND list, const list_box& model, std::size_t from) {
    const auto& rows = model.rows();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    if (from == 0)
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
    std::size_t chars = 0;
    for (std::size_t i = from; i < rows.size(); ++i)
        chars += rows[i].size() + 1;
    SendMessageW(list, LB_INITSTORAGE, rows.size() - from, chars * sizeof(wchar_t));
    for (std::size_t i = from; i < rows.size(); ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(rows[i]).c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// The row's text as the system's list draws it, and its detail a little after it in the
// dimmed colour, cut with an ellipsis where the row ends.
void draw_list_row(const DRAWITEMSTRUCT& item, const list_box& model) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    bool disabled = (item.itemState & ODS_DISABLED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    std::size_t row = item.itemID;
    if (item.itemID != static_cast<UINT>(-1) && row < model.rows().size()) {
        COLORREF text = GetSysColor(disabled   ? COLOR_GRAYTEXT
                                    : selected ? COLOR_HIGHLIGHTTEXT
                                               : COLOR_WINDOWTEXT);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, text);
        std::wstring caption = to_wide(model.rows()[row]);
        RECT t = r;
        t.left += 2;
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &t,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (row < model.details().size() && !model.details()[row].empty()) {
            RECT m = t;
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &m,
                      DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            SIZE gap{};
            GetTextExtentPoint32W(dc, L"MM", 2, &gap);
            RECT d = r;
            d.left = m.right + gap.cx;
            d.right -= 2;
            if (d.left < d.right) {
                COLORREF dim =
                    selected ? blend(GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT))
                             : GetSysColor(COLOR_GRAYTEXT);
                SetTextColor(dc, dim);
                std::wstring detail = to_wide(model.details()[row]);
                DrawTextW(dc, detail.c_str(), static_cast<int>(detail.size()), &d,
                          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            }
        }
    }
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &r);
}

// A form opened at the pointer: its top left corner there, moved in so that the whole
// window stays inside the work area of the pointer's screen.
void form_window::place_at_pointer() {
    POINT at{};
    GetCursorPos(&at);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT& a = mi.rcWork;
    RECT r;
    GetWindowRect(hwnd_, &r);
    pixel_rect placed =
        pastrel::place_at_pointer(at.x, at.y, r.right - r.left, r.bottom - r.top,
                                  {a.left, a.top, a.right - a.left, a.bottom - a.top});
    SetWindowPos(hwnd_, nullptr, placed.left, placed.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    report_geometry();
}

// The owner-drawn list rows, and the form's deactivation: the window lost the activation to
// a window that is not its own (a message box it owns keeps it open). The look is taken once
// the activation has moved, and never for a window the program has hidden.
bool form_window::handle_view_extras(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_MEASUREITEM: {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (m->CtlType != ODT_LISTBOX)
                return false;
            m->itemHeight = static_cast<UINT>(list_row_height(hwnd_, font_.get()));
            result = TRUE;
            return true;
        }
        case WM_DRAWITEM: {
            const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            widget* w = d->CtlType == ODT_LISTBOX ? find(d->hwndItem) : nullptr;
            if (!w || w->model->kind() != control_kind::list_box)
                return false;
            draw_list_row(*d, static_cast<list_box&>(*w->model));
            result = TRUE;
            return true;
        }
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE && form_.on_deactivate && IsWindowVisible(hwnd_))
                PostMessageW(hwnd_, check_deactivated_message, 0, 0);
            return false;
        case check_deactivated_message: {
            HWND front = GetForegroundWindow();
            // A window manager may hand the focus back to the window that had it while a
            // newly shown window settles: the window takes it again instead of closing.
            if (IsWindowVisible(hwnd_) && front != hwnd_ && GetTickCount() - shown_at_ < 500) {
                SetForegroundWindow(hwnd_);
                result = 0;
                return true;
            }
            if (IsWindowVisible(hwnd_) && form_.visible() && front != hwnd_ &&
                GetAncestor(front, GA_ROOTOWNER) != hwnd_ && GetWindow(front, GW_OWNER) != hwnd_)
                form_.deactivate();
            result = 0;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace pastrel
