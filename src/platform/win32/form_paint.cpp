#include "platform/win32/form_window.h"

#include <commctrl.h>

#include <algorithm>

#include "forms/view_rules.h"
#include "platform/win32/dpi.h"
#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

namespace pastrel {
namespace {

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

void form_window::make_fonts() {
    free_fonts();
    font_choice chosen = form_font();
    font_.reset(make_font(chosen.family, chosen.points, false, dpi_));
    bold_font_.reset(make_font(chosen.family, chosen.points, true, dpi_));
    for (const widget& w : widgets_) {
        if (w.model->kind() == control_kind::tab_control) {
            font_choice tab = font_of(*w.model);
            tab_font_.reset(make_font(tab.family, tab.points, tab.bold, dpi_));
        }
    }
}

void form_window::free_fonts() {
    font_.reset();
    bold_font_.reset();
    tab_font_.reset();
}

// The tab control draws its body in the theme's colour (white on a themed desktop), not in
// the window's: the controls on its pages paint their background from a picture of it.
void form_window::make_tab_brush() {
    tab_brush_.reset();
    tab_bitmap_.reset();
    if (!tab_hwnd_)
        return;
    RECT r;
    GetClientRect(tab_hwnd_, &r);
    {
        window_dc screen(tab_hwnd_);
        memory_dc mem(screen.get());
        tab_bitmap_.reset(CreateCompatibleBitmap(screen.get(), r.right, r.bottom));
        selected_object picture(mem.get(), tab_bitmap_.get());
        FillRect(mem.get(), &r, GetSysColorBrush(COLOR_BTNFACE));
        SendMessageW(tab_hwnd_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem.get()),
                     PRF_CLIENT | PRF_ERASEBKGND);
    }
    tab_brush_.reset(CreatePatternBrush(tab_bitmap_.get()));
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
    FillRect(dc, &body, tab_brush_.get());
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

HBRUSH form_window::on_ctl_color(HDC dc, HWND child) {
    widget* w = find(child);
    if (!w)
        return nullptr;
    control_kind kind = w->model->kind();
    if (kind == control_kind::label || kind == control_kind::frame ||
        kind == control_kind::check_box || kind == control_kind::option_button) {
        SetBkMode(dc, TRANSPARENT);
        if (paint_page_background(child, dc))
            return tab_brush_.get();
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    if (w->model->kind() == control_kind::text_box &&
        look_of(*static_cast<text_box*>(w->model)).grey) {
        SetBkColor(dc, RGB(read_only_grey, read_only_grey, read_only_grey));
        return grey_brush_.get();
    }
    if (w->model->kind() == control_kind::label) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    return nullptr;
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
        FillRect(dc, &r, page ? self->tab_brush_.get() : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    if (msg == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, frame_proc, subclass_id);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace pastrel
