#include "platform/win32/form_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/dpi.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

namespace {

// Widget ids start above IDOK and IDCANCEL, which the dialog keys send on their own.
constexpr int first_widget_id = 100;
constexpr UINT_PTR edit_subclass_id = 1;

std::wstring widget_text(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, &text[0], n + 1);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

// The design font of both windows, "MS Sans Serif" 8.25 point, at `dpi`.
HFONT make_font(const std::string& face, double points, bool bold, UINT dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(static_cast<int>(points * 100 + 0.5), static_cast<int>(dpi), 7200);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    std::wstring w = to_wide(face);
    lstrcpynW(lf.lfFaceName, w.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

}  // namespace

void form_window::register_class(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = form_window_class;
    RegisterClassExW(&wc);
}

form_window::form_window(win32_platform& plat, form& f) : plat_(plat), form_(f) {
    grey_brush_ = CreateSolidBrush(RGB(192, 192, 192));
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
    free_fonts();
    DeleteObject(grey_brush_);
    if (tab_brush_)
        DeleteObject(tab_brush_);
    if (tab_bitmap_)
        DeleteObject(tab_bitmap_);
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
    dpi_ = dpi_for_window(hwnd_);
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

// The tab control draws its body in the theme's colour (white on a themed desktop), not in
// the window's: the controls on its pages paint their background from a picture of it.
void form_window::make_tab_brush() {
    if (tab_brush_)
        DeleteObject(tab_brush_);
    if (tab_bitmap_)
        DeleteObject(tab_bitmap_);
    tab_brush_ = nullptr;
    tab_bitmap_ = nullptr;
    if (!tab_hwnd_)
        return;
    RECT r;
    GetClientRect(tab_hwnd_, &r);
    HDC screen = GetDC(tab_hwnd_);
    HDC mem = CreateCompatibleDC(screen);
    tab_bitmap_ = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(mem, tab_bitmap_);
    FillRect(mem, &r, GetSysColorBrush(COLOR_BTNFACE));
    SendMessageW(tab_hwnd_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem),
                 PRF_CLIENT | PRF_ERASEBKGND);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(tab_hwnd_, screen);
    tab_brush_ = CreatePatternBrush(tab_bitmap_);
}

// The window's background, and the tab body under the tab control: themed controls ask
// their parent, the window, to paint what lies behind them.
void form_window::paint_background(HDC dc) {
    RECT client;
    GetClientRect(hwnd_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    if (!tab_hwnd_ || !tab_brush_ || !IsWindowVisible(tab_hwnd_))
        return;
    RECT body;
    GetClientRect(tab_hwnd_, &body);
    MapWindowPoints(tab_hwnd_, hwnd_, reinterpret_cast<POINT*>(&body), 2);
    RECT strip = body;
    TabCtrl_AdjustRect(tab_hwnd_, FALSE, &strip);
    body.top = strip.top;
    POINT origin{0, 0};
    MapWindowPoints(tab_hwnd_, hwnd_, &origin, 1);
    LPtoDP(dc, &origin, 1);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    FillRect(dc, &body, tab_brush_);
}

// A control on a tab page fills its background with the tab body, aligned to the tab.
bool form_window::paint_page_background(HWND child, HDC dc) {
    widget* w = find(child);
    if (!w || w->model->tab_page() < 0 || !tab_brush_)
        return false;
    POINT origin{0, 0};
    MapWindowPoints(child, tab_hwnd_, &origin, 1);
    SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
    return true;
}

void form_window::create_widget(control& c) {
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ex = 0;
    std::wstring text = to_wide(c.caption());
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
            cls = L"EDIT";
            text = to_wide(tb.text());
            style |= ES_AUTOHSCROLL;
            if (tb.multi_line)
                style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_HSCROLL | WS_VSCROLL;
            if (tb.read_only_look)
                style |= ES_CENTER;
            else
                ex |= WS_EX_CLIENTEDGE;
            break;
        }
        case control_kind::list_box:
            cls = L"LISTBOX";
            style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | WS_VSCROLL;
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
        case control_kind::form:
        case control_kind::menu_entry:
        case control_kind::common_dialog:
            return;
    }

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
            SendMessageW(w.hwnd, EM_SETLIMITTEXT, tb.max_length, 0);
            if (tb.read_only_look)
                SendMessageW(w.hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
            SetWindowSubclass(w.hwnd, edit_proc, edit_subclass_id,
                              reinterpret_cast<DWORD_PTR>(&tb));
            break;
        }
        case control_kind::list_box:
            refresh_rows(static_cast<list_box&>(c));
            break;
        case control_kind::frame:
            SetWindowSubclass(w.hwnd, frame_proc, edit_subclass_id,
                              reinterpret_cast<DWORD_PTR>(this));
            break;
        default:
            break;
    }
}

void form_window::make_fonts() {
    free_fonts();
    font_ = make_font("MS Sans Serif", 8.25, false, dpi_);
    bold_font_ = make_font("MS Sans Serif", 8.25, true, dpi_);
    for (const widget& w : widgets_) {
        if (w.model->kind() == control_kind::tab_control) {
            auto& tab = static_cast<tab_control&>(*w.model);
            tab_font_ = make_font(tab.tab_font, tab.tab_font_points, false, dpi_);
        }
    }
}

void form_window::free_fonts() {
    for (HFONT* f : {&font_, &bold_font_, &tab_font_}) {
        if (*f)
            DeleteObject(*f);
        *f = nullptr;
    }
}

twips_rect form_window::absolute_twips(const control& c) const {
    twips_rect r = c.geometry();
    for (const control* p = c.parent(); p && p->kind() != control_kind::menu_entry;
         p = p->parent()) {
        r.left += p->geometry().left;
        r.top += p->geometry().top;
    }
    return r;
}

// Every control at its twips geometry, converted with the window's own DPI. Both edges are
// converted, so controls that touch in twips touch on the screen too.
void form_window::layout() {
    if (!tab_font_)
        make_fonts();
    for (const widget& w : widgets_) {
        twips_rect t = absolute_twips(*w.model);
        int x = twips_to_px(t.left, dpi_);
        int y = twips_to_px(t.top, dpi_);
        int cx = twips_to_px(t.left + t.width, dpi_) - x;
        int cy = twips_to_px(t.top + t.height, dpi_) - y;
        SetWindowPos(w.hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
        HFONT font = font_;
        if (w.model->kind() == control_kind::tab_control)
            font = tab_font_;
        else if (w.model->kind() == control_kind::label && static_cast<label*>(w.model)->bold)
            font = bold_font_;
        SendMessageW(w.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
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
    if (g.width == 0 && g.left == 0 && g.top == 0) {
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

// A control shows when it and every frame or tab control around it are visible, and it is
// on the tab page in front.
bool form_window::shown_on_screen(const control& c) const {
    if (!c.visible())
        return false;
    for (const control* p = c.parent(); p; p = p->parent()) {
        if (p->kind() == control_kind::menu_entry)
            break;
        if (!p->visible())
            return false;
        if (p->kind() == control_kind::tab_control && c.tab_page() >= 0 &&
            static_cast<const tab_control*>(p)->current_tab() != c.tab_page())
            return false;
    }
    return true;
}

bool form_window::usable(const control& c) const {
    for (const control* p = &c; p && p != &form_; p = p->parent()) {
        if (p->kind() == control_kind::menu_entry)
            break;
        if (!p->enabled())
            return false;
    }
    return true;
}

void form_window::refresh_states() {
    for (const widget& w : widgets_) {
        bool on = usable(*w.model);
        if ((IsWindowEnabled(w.hwnd) != FALSE) != on)
            EnableWindow(w.hwnd, on);
        bool show_it = shown_on_screen(*w.model);
        bool showing = (GetWindowLongW(w.hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
        if (showing != show_it)
            ShowWindow(w.hwnd, show_it ? SW_SHOWNA : SW_HIDE);
    }
}

void form_window::refresh_rows(list_box& lst) {
    widget* w = find(lst);
    if (!w)
        return;
    ++updating_;
    int shown = static_cast<int>(SendMessageW(w->hwnd, LB_GETCOUNT, 0, 0));
    const auto& rows = lst.rows();
    // Rows are added one at a time while the list fills: append instead of redrawing all.
    if (shown >= 0 && static_cast<std::size_t>(shown) + 1 == rows.size()) {
        SendMessageW(w->hwnd, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(to_wide(rows.back()).c_str()));
    } else {
        SendMessageW(w->hwnd, WM_SETREDRAW, FALSE, 0);
        SendMessageW(w->hwnd, LB_RESETCONTENT, 0, 0);
        for (const std::string& row : rows)
            SendMessageW(w->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(row).c_str()));
        SendMessageW(w->hwnd, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(w->hwnd, nullptr, TRUE);
    }
    SendMessageW(w->hwnd, LB_SETCURSEL, lst.list_index(), 0);
    --updating_;
}

void form_window::set_widget_text(HWND hwnd, const std::string& text) {
    ++updating_;
    SetWindowTextW(hwnd, to_wide(text).c_str());
    --updating_;
}

void form_window::update_timer(timer& t) {
    UINT_PTR id = reinterpret_cast<UINT_PTR>(&t);
    // The native timer runs only while the timer is on and its handler has work for it.
    if (t.enabled() && t.needs_ticks())
        SetTimer(hwnd_, id, static_cast<UINT>(std::max(t.interval, 1)), nullptr);
    else
        KillTimer(hwnd_, id);
}

void form_window::show(bool visible) {
    if (!visible) {
        ShowWindow(hwnd_, SW_HIDE);
        return;
    }
    refresh_states();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    HWND focus = GetFocus();
    if (!focus || GetAncestor(focus, GA_ROOT) != hwnd_)
        on_activate(true);
}

void form_window::changed(control& c, prop p) {
    if (&c == &form_) {
        switch (p) {
            case prop::caption:
                set_widget_text(hwnd_, c.caption());
                break;
            case prop::visible:
                show(c.visible());
                break;
            case prop::geometry:
                if (!reporting_)
                    place_window();
                break;
            case prop::focus:
                SetFocus(hwnd_);
                break;
            default:
                break;
        }
        return;
    }
    if (c.kind() == control_kind::timer) {
        if (p == prop::enabled || p == prop::ticks)
            update_timer(static_cast<timer&>(c));
        return;
    }
    widget* w = find(c);
    if (!w)
        return;
    switch (p) {
        case prop::caption:
            if (c.kind() != control_kind::text_box)
                set_widget_text(w->hwnd, c.caption());
            break;
        case prop::text:
            if (syncing_ != &c)
                set_widget_text(w->hwnd, static_cast<text_box&>(c).text());
            break;
        case prop::value:
            ++updating_;
            if (c.kind() == control_kind::check_box)
                SendMessageW(w->hwnd, BM_SETCHECK, static_cast<check_box&>(c).value(), 0);
            else if (c.kind() == control_kind::option_button)
                SendMessageW(w->hwnd, BM_SETCHECK,
                             static_cast<option_button&>(c).value() ? BST_CHECKED : BST_UNCHECKED,
                             0);
            --updating_;
            break;
        case prop::enabled:
        case prop::visible:
            refresh_states();
            break;
        case prop::rows:
            refresh_rows(static_cast<list_box&>(c));
            break;
        case prop::selection:
            ++updating_;
            SendMessageW(w->hwnd, LB_SETCURSEL, static_cast<list_box&>(c).list_index(), 0);
            --updating_;
            break;
        case prop::geometry:
            layout();
            break;
        case prop::tab:
            ++updating_;
            SendMessageW(w->hwnd, TCM_SETCURSEL, static_cast<tab_control&>(c).current_tab(), 0);
            --updating_;
            refresh_states();
            break;
        case prop::ticks:
            break;
        case prop::focus:
            // A hidden window takes the focus when it shows.
            if (IsWindowVisible(w->hwnd))
                SetFocus(w->hwnd);
            else
                saved_focus_ = w->hwnd;
            break;
    }
}

form_window::widget* form_window::find(const control& c) {
    for (widget& w : widgets_) {
        if (w.model == &c)
            return &w;
    }
    return nullptr;
}

form_window::widget* form_window::find(HWND hwnd) {
    for (; hwnd && hwnd != hwnd_; hwnd = GetParent(hwnd)) {
        for (widget& w : widgets_) {
            if (w.hwnd == hwnd)
                return &w;
        }
    }
    return nullptr;
}

form_window::widget* form_window::find(int id) {
    std::size_t i = static_cast<std::size_t>(id - first_widget_id);
    if (id < first_widget_id || i >= widgets_.size())
        return nullptr;
    return &widgets_[i];
}

void form_window::focus_first() {
    saved_focus_ = nullptr;
    move_focus(true, true);
    HWND focus = GetFocus();
    if (!focus || GetAncestor(focus, GA_ROOT) != hwnd_)
        SetFocus(hwnd_);
}

// The Tab key follows the form's own Tab order, which is not the drawing order of the
// controls; controls that are hidden (also those on another tab) or disabled are skipped.
void form_window::move_focus(bool forward, bool from_start) {
    std::vector<widget*> order;
    for (widget& w : widgets_) {
        if (w.model->tab_index() >= 0)
            order.push_back(&w);
    }
    std::stable_sort(order.begin(), order.end(), [](const widget* a, const widget* b) {
        return a->model->tab_index() < b->model->tab_index();
    });
    if (order.empty())
        return;
    widget* current = from_start ? nullptr : find(GetFocus());
    int n = static_cast<int>(order.size());
    int at = forward ? -1 : n;
    for (int i = 0; i < n; ++i) {
        if (order[static_cast<std::size_t>(i)] == current)
            at = i;
    }
    for (int step = 1; step <= n; ++step) {
        int i = ((at + (forward ? step : -step)) % n + n) % n;
        HWND h = order[static_cast<std::size_t>(i)]->hwnd;
        if (IsWindowVisible(h) && IsWindowEnabled(h)) {
            SetFocus(h);
            if (order[static_cast<std::size_t>(i)]->model->kind() == control_kind::text_box)
                SendMessageW(h, EM_SETSEL, 0, -1);
            return;
        }
    }
}

bool form_window::handle_key(MSG& msg) {
    if (!IsWindowVisible(hwnd_) || !IsWindowEnabled(hwnd_))
        return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !(GetKeyState(VK_MENU) & 0x8000)) {
        bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (GetKeyState(VK_CONTROL) & 0x8000) {
            // Ctrl+Tab turns the pages of the tab control, as the user's click would.
            for (widget& w : widgets_) {
                if (w.model->kind() == control_kind::tab_control) {
                    auto& tab = static_cast<tab_control&>(*w.model);
                    int n = static_cast<int>(tab.tabs.size());
                    if (n > 0)
                        tab.set_current_tab((tab.current_tab() + (shift ? n - 1 : 1)) % n);
                }
            }
        } else {
            move_focus(!shift);
        }
        return true;
    }
    return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

void form_window::on_command(int id, int code) {
    widget* w = find(id);
    if (!w || updating_)
        return;
    control& c = *w->model;
    switch (c.kind()) {
        case control_kind::button:
            if (code == BN_CLICKED)
                c.click();
            break;
        case control_kind::check_box:
            if (code == BN_CLICKED) {
                auto& chk = static_cast<check_box&>(c);
                chk.set_value(chk.value() ? 0 : 1);
            }
            break;
        case control_kind::option_button:
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED)
                static_cast<option_button&>(c).set_value(true);
            break;
        case control_kind::text_box:
            if (code == EN_CHANGE) {
                auto& tb = static_cast<text_box&>(c);
                std::string typed = from_wide(widget_text(w->hwnd));
                control* before = syncing_;
                syncing_ = &c;
                tb.set_text(typed);
                syncing_ = before;
                // The control may keep less than the widget shows (its length limit).
                if (tb.text() != typed)
                    set_widget_text(w->hwnd, tb.text());
            }
            break;
        case control_kind::list_box:
            if (code == LBN_SELCHANGE) {
                auto& lst = static_cast<list_box&>(c);
                int row = static_cast<int>(SendMessageW(w->hwnd, LB_GETCURSEL, 0, 0));
                lst.set_list_index(row < lst.list_count() ? row : -1);
                if (lst.list_index() != row)
                    changed(lst, prop::selection);
            }
            break;
        default:
            break;
    }
}

void form_window::on_notify(const NMHDR& hdr) {
    widget* w = find(static_cast<int>(hdr.idFrom));
    if (!w || updating_ || w->model->kind() != control_kind::tab_control)
        return;
    if (hdr.code == TCN_SELCHANGE) {
        auto& tab = static_cast<tab_control&>(*w->model);
        tab.set_current_tab(static_cast<int>(SendMessageW(w->hwnd, TCM_GETCURSEL, 0, 0)));
        refresh_states();
    }
}

void form_window::on_timer(UINT_PTR id) {
    for (timer* t : timers_) {
        if (reinterpret_cast<UINT_PTR>(t) != id)
            continue;
        // A tick that opens a message box must not be entered again by the next one.
        if (ticking_[t])
            return;
        ticking_[t] = true;
        t->tick();
        ticking_[t] = false;
        return;
    }
}

// The close box, Close in the system menu and Alt+F4: the form's query handler decides,
// then its unload handler runs; a form without one is only hidden.
void form_window::on_close() {
    if (!form_.query_unload(form::unload_by_user))
        return;
    if (form_.on_unload)
        form_.on_unload();
    else
        form_.set_visible(false);
}

void form_window::on_dpi_changed(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    make_fonts();
    layout();
    RECT client{0, 0, twips_to_px(form_.client_width, dpi_),
                twips_to_px(form_.client_height, dpi_)};
    RECT outer = window_rect_for_client(client, window_style(), window_ex_style(), dpi_);
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void form_window::on_activate(bool active) {
    if (!active) {
        HWND focus = GetFocus();
        if (focus && GetAncestor(focus, GA_ROOT) == hwnd_)
            saved_focus_ = focus;
        return;
    }
    if (saved_focus_ && IsWindow(saved_focus_) && IsWindowVisible(saved_focus_) &&
        IsWindowEnabled(saved_focus_))
        SetFocus(saved_focus_);
    else
        focus_first();
}

HBRUSH form_window::on_ctl_color(HDC dc, HWND child) {
    widget* w = find(child);
    if (!w)
        return nullptr;
    control_kind kind = w->model->kind();
    if (kind == control_kind::label || kind == control_kind::frame ||
        kind == control_kind::check_box || kind == control_kind::option_button) {
        SetBkMode(dc, TRANSPARENT);
        if (paint_page_background(child, dc))
            return tab_brush_;
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    if (w->model->kind() == control_kind::text_box &&
        static_cast<text_box*>(w->model)->read_only_look) {
        SetBkColor(dc, RGB(192, 192, 192));
        return grey_brush_;
    }
    if (w->model->kind() == control_kind::label) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    return nullptr;
}

LRESULT form_window::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            if (lp)
                on_command(LOWORD(wp), HIWORD(wp));
            return 0;
        case WM_NOTIFY:
            on_notify(*reinterpret_cast<NMHDR*>(lp));
            return 0;
        case WM_TIMER:
            on_timer(wp);
            return 0;
        case WM_CLOSE:
            on_close();
            return 0;
        case WM_ACTIVATE:
            on_activate(LOWORD(wp) != WA_INACTIVE);
            return 0;
        case WM_EXITSIZEMOVE:
            report_geometry();
            break;
        case WM_ERASEBKGND:
            paint_background(reinterpret_cast<HDC>(wp));
            return 1;
        case WM_PRINTCLIENT:
            paint_background(reinterpret_cast<HDC>(wp));
            return 0;
        case WM_THEMECHANGED:
        case WM_SYSCOLORCHANGE:
            make_tab_brush();
            InvalidateRect(hwnd_, nullptr, TRUE);
            break;
        case WM_DPICHANGED:
            on_dpi_changed(HIWORD(wp), *reinterpret_cast<RECT*>(lp));
            make_tab_brush();
            return 0;
        case DM_GETDEFID:
            for (const widget& w : widgets_) {
                if (w.model->kind() == control_kind::button &&
                    static_cast<button*>(w.model)->is_default)
                    return MAKELRESULT(w.id, DC_HASDEFID);
            }
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            HBRUSH b = on_ctl_color(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
            if (b)
                return reinterpret_cast<LRESULT>(b);
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK form_window::proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self =
            static_cast<form_window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<form_window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        return self->handle(msg, wp, lp);
    } catch (...) {
        self->plat_.keep_error(std::current_exception());
        return 0;
    }
}

// A frame draws only its border and caption; the window clips it away, so the frame fills
// its inside itself, with the tab body when it sits on a tab page.
LRESULT CALLBACK
form_window::frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    (void)id;
    auto* self = reinterpret_cast<form_window*>(data);
    if (msg == WM_ERASEBKGND) {
        HDC dc = reinterpret_cast<HDC>(wp);
        RECT r;
        GetClientRect(hwnd, &r);
        bool page = self->paint_page_background(hwnd, dc);
        FillRect(dc, &r, page ? self->tab_brush_ : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, frame_proc, edit_subclass_id);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// Text boxes: a typed character goes through the box's key press handler first, which may
// discard it; a box with the read-only look keeps the arrow pointer.
LRESULT CALLBACK
form_window::edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    (void)id;
    auto* tb = reinterpret_cast<text_box*>(data);
    if (msg == WM_CHAR && tb->on_key_press) {
        char32_t key = static_cast<char32_t>(wp);
        try {
            tb->on_key_press(key);
        } catch (...) {
            if (auto* fw = dynamic_cast<form_window*>(tb->owner()->view()))
                fw->plat_.keep_error(std::current_exception());
            return 0;
        }
        if (key == 0)
            return 0;
        wp = static_cast<WPARAM>(key);
    } else if (msg == WM_SETCURSOR && tb->read_only_look) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    } else if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, edit_proc, edit_subclass_id);
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace pastrel
