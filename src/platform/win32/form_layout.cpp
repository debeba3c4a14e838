#include "platform/win32/form_window.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "forms/view_rules.h"
#include "platform/win32/dpi.h"
#include "platform/win32/picker_controls.h"
#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

namespace pastrel {

void form_window::register_class(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = form_window_class;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw std::runtime_error(window_failure_message(GetLastError()));
}

form_window::form_window(win32_platform& plat, form& f, UINT dpi)
    : plat_(plat), form_(f), fixed_dpi_(dpi) {
    grey_brush_.reset(CreateSolidBrush(RGB(read_only_grey, read_only_grey, read_only_grey)));
    create_window();
    form_.set_view(this);
}

form_window::~form_window() {
    form_.set_view(nullptr);
    for (timer* t : timers_)
        KillTimer(hwnd_, reinterpret_cast<UINT_PTR>(t));
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

DWORD form_window::window_style() const {
    // A fixed border with the system menu and the close box, no minimise or maximise.
    return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
}

DWORD form_window::window_ex_style() const {
    DWORD ex = WS_EX_CONTROLPARENT;
    if (form_.dialog_border)
        ex |= WS_EX_DLGMODALFRAME;
    if (form_.show_in_taskbar)
        ex |= WS_EX_APPWINDOW;
    return ex;
}

void form_window::create_window() {
    // Owned by the hidden tray window, so the window gets no taskbar button.
    HWND owner = form_.show_in_taskbar ? nullptr : plat_.tray_window();
    hwnd_ = CreateWindowExW(window_ex_style(), form_window_class, to_wide(form_.caption()).c_str(),
                            window_style(), CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, owner, nullptr,
                            plat_.instance(), this);
    if (!hwnd_) {
        DWORD error = GetLastError();
        throw std::runtime_error(window_failure_message(error));
    }
    dpi_ = fixed_dpi_ ? fixed_dpi_ : dpi_for_window(hwnd_);
    make_fonts();
    int big = system_metric_for_dpi(SM_CXICON, dpi_);
    int small = system_metric_for_dpi(SM_CXSMICON, dpi_);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(plat_.icon(normal_icon_resource, big)));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(plat_.icon(normal_icon_resource, small)));

    for (const auto& c : form_.controls())
        create_widget(*c);

    // The tab control and the frames lie under the controls drawn on them.
    for (widget& w : widgets_) {
        if (w.model->kind() == control_kind::frame)
            SetWindowPos(w.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (widget& w : widgets_) {
        if (w.model->kind() == control_kind::tab_control)
            SetWindowPos(w.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    layout();
    set_client_size();
    place_window();
    report_geometry();
    refresh_states();
    make_tab_brush();
    if (form_.visible())
        show(true);
}

void form_window::create_widget(control& c) {
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ex = 0;
    std::wstring text = to_wide(mnemonic_text(c));
    if (c.tab_index() >= 0)
        style |= WS_TABSTOP;
    if (c.kind() != control_kind::option_button)
        style |= WS_GROUP;

    switch (c.kind()) {
        case control_kind::tab_control:
            cls = WC_TABCONTROLW;
            style |= TCS_TABS | TCS_SINGLELINE;
            text.clear();
            break;
        case control_kind::button:
            cls = L"BUTTON";
            style |= static_cast<button&>(c).is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            break;
        case control_kind::check_box:
            cls = L"BUTTON";
            style |= BS_CHECKBOX | BS_MULTILINE;
            break;
        case control_kind::option_button: {
            cls = L"BUTTON";
            style |= BS_RADIOBUTTON | BS_MULTILINE;
            // The first option of each frame starts its group, for the arrow keys.
            bool first = true;
            for (const widget& w : widgets_) {
                if (w.model->kind() == control_kind::option_button &&
                    w.model->parent() == c.parent())
                    first = false;
            }
            if (first)
                style |= WS_GROUP;
            break;
        }
        case control_kind::text_box: {
            auto& tb = static_cast<text_box&>(c);
            if (tb.hotkey_field) {
                cls = HOTKEY_CLASSW;
                ex |= WS_EX_CLIENTEDGE;
                text.clear();
                break;
            }
            cls = L"EDIT";
            text = to_wide(tb.text());
            style |= ES_AUTOHSCROLL;
            if (tb.multi_line)
                style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_HSCROLL | WS_VSCROLL;
            text_look look = look_of(tb);
            if (look.centred)
                style |= ES_CENTER;
            if (look.framed)
                ex |= WS_EX_CLIENTEDGE;
            break;
        }
        case control_kind::list_box:
            cls = L"LISTBOX";
            // Drawn by the form, for the rows' details.
            style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | LBS_OWNERDRAWFIXED |
                     WS_VSCROLL;
            ex |= WS_EX_CLIENTEDGE;
            text.clear();
            break;
        case control_kind::frame:
            cls = L"BUTTON";
            style |= BS_GROUPBOX;
            break;
        case control_kind::label:
            cls = L"STATIC";
            style |= SS_LEFT;
            break;
        case control_kind::image:
            cls = L"STATIC";
            style |= SS_ICON | SS_CENTERIMAGE;
            text.clear();
            break;
        case control_kind::timer:
            timers_.push_back(&static_cast<timer&>(c));
            update_timer(static_cast<timer&>(c));
            return;
        case control_kind::menu_entry:
        case control_kind::common_dialog:
            return;
        case control_kind::form:
            break;
    }
    if (!cls)
        throw std::logic_error("The window " + form_.name() + " has no widget for " +
                               c.full_name() + ".");

    widget w;
    w.model = &c;
    w.id = first_widget_id + static_cast<int>(widgets_.size());
    ++updating_;
    w.hwnd = CreateWindowExW(ex, cls, text.c_str(), style, 0, 0, 10, 10, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(w.id)), plat_.instance(),
                             nullptr);
    --updating_;
    widgets_.push_back(w);

    switch (c.kind()) {
        case control_kind::tab_control: {
            auto& tab = static_cast<tab_control&>(c);
            tab_hwnd_ = w.hwnd;
            for (std::size_t i = 0; i < tab.tabs.size(); ++i) {
                std::wstring caption = to_wide(tab.tabs[i]);
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = &caption[0];
                SendMessageW(w.hwnd, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
            }
            SendMessageW(w.hwnd, TCM_SETCURSEL, tab.current_tab(), 0);
            break;
        }
        case control_kind::check_box:
            SendMessageW(w.hwnd, BM_SETCHECK, static_cast<check_box&>(c).value(), 0);
            break;
        case control_kind::option_button:
            SendMessageW(w.hwnd, BM_SETCHECK,
                         static_cast<option_button&>(c).value() ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case control_kind::text_box: {
            auto& tb = static_cast<text_box&>(c);
            if (tb.hotkey_field) {
                attach_hotkey_field(w.hwnd, tb);
                break;
            }
            SendMessageW(w.hwnd, EM_SETLIMITTEXT, tb.max_length, 0);
            if (look_of(tb).centred)
                SendMessageW(w.hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
            SetWindowSubclass(w.hwnd, edit_proc, subclass_id, reinterpret_cast<DWORD_PTR>(&tb));
            break;
        }
        case control_kind::list_box:
            refresh_rows(static_cast<list_box&>(c));
            break;
        case control_kind::frame:
            SetWindowSubclass(w.hwnd, frame_proc, subclass_id, reinterpret_cast<DWORD_PTR>(this));
            break;
        default:
            break;
    }
}

// Every control at its twips geometry, converted with the window's own DPI; the widgets
// are all children of the form's window, so their place counts from its client area.
void form_window::layout() {
    if (!tab_font_)
        make_fonts();
    for (const widget& w : widgets_) {
        pixel_rect r = client_pixels(*w.model, dpi_, dpi_);
        int x = r.left;
        int y = r.top;
        int cx = r.width;
        int cy = r.height;
        SetWindowPos(w.hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        HFONT font = font_.get();
        if (w.model->kind() == control_kind::tab_control)
            font = tab_font_.get();
        else if (font_of(*w.model).bold)
            font = bold_font_.get();
        SendMessageW(w.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (w.model->kind() == control_kind::list_box)
            SendMessageW(w.hwnd, LB_SETITEMHEIGHT, 0, list_row_height(w.hwnd, font));
        if (w.model->kind() == control_kind::image) {
            int size = std::min(cx, cy);
            HICON icon = plat_.icon(normal_icon_resource, size);
            SendMessageW(w.hwnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
            SetWindowPos(w.hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void form_window::set_client_size() {
    RECT client{0, 0, twips_to_px(form_.client_width, dpi_),
                twips_to_px(form_.client_height, dpi_)};
    RECT outer = window_rect_for_client(client, window_style(), window_ex_style(), dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window's design position in twips of the screen, or the middle of the screen for a
// window that has none.
void form_window::place_window() {
    const twips_rect& g = form_.geometry();
    if (!has_design_position(form_)) {
        centre();
        return;
    }
    UINT dpi = dpi_for_system();
    SetWindowPos(hwnd_, nullptr, twips_to_px(g.left, dpi), twips_to_px(g.top, dpi), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The form learns its window's outer rectangle in twips of the screen, as its Left, Top,
// Width and Height.
void form_window::report_geometry() {
    RECT r;
    GetWindowRect(hwnd_, &r);
    UINT dpi = dpi_for_system();
    reporting_ = true;
    form_.set_geometry({px_to_twips(r.left, dpi), px_to_twips(r.top, dpi),
                        px_to_twips(r.right - r.left, dpi), px_to_twips(r.bottom - r.top, dpi)});
    reporting_ = false;
}

void form_window::centre() {
    RECT r;
    GetWindowRect(hwnd_, &r);
    HMONITOR mon = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(mon, &mi);
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    int x = mi.rcMonitor.left + (mi.rcMonitor.right - mi.rcMonitor.left - w) / 2;
    int y = mi.rcMonitor.top + (mi.rcMonitor.bottom - mi.rcMonitor.top - h) / 2;
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    report_geometry();
}

}  // namespace pastrel
