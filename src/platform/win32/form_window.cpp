#include "platform/win32/form_window.h"

#include <commctrl.h>

#include <algorithm>

#include "forms/view_rules.h"
#include "platform/win32/dpi.h"
#include "platform/win32/picker_controls.h"
#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

namespace pastrel {
namespace {

std::wstring widget_text(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    // The extra character is room for the terminator that GetWindowTextW writes. For "abc" the
    // buffer holds 4, the call returns 3, and the resize drops the terminator again.
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hwnd, &text[0], n + 1);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

}  // namespace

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
        // The page compared is that of the control asked about, not of the parent reached in the
        // walk. A negative page skips the test.
        if (p->kind() == control_kind::tab_control && c.tab_page() >= 0 &&
            static_cast<const tab_control*>(p)->current_tab() != c.tab_page())
            return false;
    }
    return true;
}

// A control is usable when it and the parents around it are enabled. The walk starts at the
// control itself and stops before the form, so the form's own enabled flag has no say here.
bool form_window::usable(const control& c) const {
    for (const control* p = &c; p && p != &form_; p = p->parent()) {
        if (p->kind() == control_kind::menu_entry)
            break;
        if (!p->enabled())
            return false;
    }
    return true;
}

// Recomputes both states for the whole widget list, because one change to a frame or tab control
// can affect the controls inside it. Comparing first avoids needless calls and repaints.
void form_window::refresh_states() {
    for (const widget& w : widgets_) {
        bool on = usable(*w.model);
        if ((IsWindowEnabled(w.hwnd) != FALSE) != on)
            EnableWindow(w.hwnd, on);
        bool show_it = shown_on_screen(*w.model);
        // The style bit tells whether the widget itself is set to show. IsWindowVisible would also
        // be false while the form's window is hidden, which is the case when show calls this
        // before showing it.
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
    const auto& rows = lst.rows();
    // Rows added at the end (a capture, an import) are appended instead of redrawing all,
    // when the rows before the new ones are those shown.
    bool appended =
        w->rows.size() < rows.size() && std::equal(w->rows.begin(), w->rows.end(), rows.begin());
    fill_list_rows(w->hwnd, lst, appended ? w->rows.size() : 0);
    w->rows = rows;
    SendMessageW(w->hwnd, LB_SETCURSEL, lst.list_index(), 0);
    --updating_;
}

void form_window::set_widget_text(HWND hwnd, const std::string& text) {
    // Setting the text of an edit control can send EN_CHANGE before the call returns; on_command
    // drops it while the counter is above zero. A counter, unlike a flag, lets such updates nest.
    ++updating_;
    SetWindowTextW(hwnd, to_wide(text).c_str());
    --updating_;
}

void form_window::update_timer(timer& t) {
    // The timer's address serves as its id, and on_timer finds the timer by the same value.
    // SetTimer with an id already in use replaces that timer, so a new interval takes effect by
    // calling this again.
    UINT_PTR id = reinterpret_cast<UINT_PTR>(&t);
    if (native_timer_runs(t))
        SetTimer(hwnd_, id, static_cast<UINT>(native_interval(t)), nullptr);
    else
        KillTimer(hwnd_, id);
}

void form_window::show(bool visible) {
    if (!visible) {
        ShowWindow(hwnd_, SW_HIDE);
        return;
    }
    // Widget states are settled while the window is still hidden, so controls do not flicker in or
    // out once it appears.
    refresh_states();
    if (form_.at_pointer)
        place_at_pointer();
    ShowWindow(hwnd_, SW_SHOW);
    shown_at_ = GetTickCount();
    SetForegroundWindow(hwnd_);
    HWND focus = GetFocus();
    // If showing the window did not bring the focus inside it, the activation step is run by hand
    // to restore the saved focus or pick the first control.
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
                if (!reporting_) {
                    fit_client_size();
                    place_window();
                }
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
                set_widget_text(w->hwnd, mnemonic_text(c));
            break;
        case prop::text:
            if (syncing_ == &c)
                break;
            if (static_cast<text_box&>(c).hotkey_field)
                show_hotkey_field(w->hwnd, static_cast<text_box&>(c).text());
            else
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
            if (IsWindowVisible(w->hwnd)) {
                SetFocus(w->hwnd);
                select_if_asked(w->hwnd);
            } else {
                saved_focus_ = w->hwnd;
            }
            break;
    }
}

HWND form_window::widget_hwnd(const control& c) {
    widget* w = find(c);
    return w ? w->hwnd : nullptr;
}

form_window::widget* form_window::find(const control& c) {
    for (widget& w : widgets_) {
        if (w.model == &c)
            return &w;
    }
    return nullptr;
}

// Climbs from the given window towards the form's own, so a window nested inside a widget leads to
// that widget. Null, or the form's window itself, gives null.
form_window::widget* form_window::find(HWND hwnd) {
    for (; hwnd && hwnd != hwnd_; hwnd = GetParent(hwnd)) {
        for (widget& w : widgets_) {
            if (w.hwnd == hwnd)
                return &w;
        }
    }
    return nullptr;
}

// Widget ids run in step with positions in widgets_: first_widget_id + 2 means widgets_[2].
// Reordering the list without renumbering would send commands to the wrong control.
form_window::widget* form_window::find(int id) {
    std::size_t i = static_cast<std::size_t>(id - first_widget_id);
    if (id < first_widget_id || i >= widgets_.size())
        return nullptr;
    return &widgets_[i];
}

void form_window::focus_first() {
    saved_focus_ = nullptr;
    move_focus(true, true);
    // When no control could take the focus, the window takes it itself so that key presses still
    // reach the form.
    HWND focus = GetFocus();
    if (!focus || GetAncestor(focus, GA_ROOT) != hwnd_)
        SetFocus(hwnd_);
}

// The Tab key follows the form's own Tab order, which is not the drawing order of the
// controls; controls that are hidden (also those on another tab) or disabled are skipped.
void form_window::move_focus(bool forward, bool from_start) {
    std::vector<widget*> order;
    for (control* c : tab_order(form_)) {
        if (widget* w = find(*c))
            order.push_back(w);
    }
    if (order.empty())
        return;
    widget* current = from_start ? nullptr : find(GetFocus());
    int n = static_cast<int>(order.size());
    // The start lies just outside the list, so that the first step lands on the first control
    // going forward or the last going back. It stays there when the focus is on no control in the
    // order.
    int at = forward ? -1 : n;
    for (int i = 0; i < n; ++i) {
        if (order[static_cast<std::size_t>(i)] == current)
            at = i;
    }
    for (int step = 1; step <= n; ++step) {
        // Wraps at both ends; adding n mends the negative remainder C++ gives. With n = 4 and at =
        // 0, one step back is (-1 % 4 + 4) % 4 = 3. The n steps try each position once, the
        // current one last.
        int i = ((at + (forward ? step : -step)) % n + n) % n;
        HWND h = order[static_cast<std::size_t>(i)]->hwnd;
        if (IsWindowVisible(h) && IsWindowEnabled(h)) {
            SetFocus(h);
            // Arriving by keyboard selects the whole text, so typing replaces it.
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
    // Ctrl+Up and Ctrl+Down in a list ask its model to move the selected row; the list
    // itself would only move the selection.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_UP || msg.wParam == VK_DOWN) &&
        (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000)) {
        for (widget& w : widgets_) {
            if (w.hwnd == msg.hwnd && w.model->kind() == control_kind::list_box) {
                auto& lst = static_cast<list_box&>(*w.model);
                if (!lst.on_move_key)
                    break;
                lst.move_key(msg.wParam == VK_UP ? -1 : 1);
                return true;
            }
        }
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
                // A combination the program cannot listen for, or one whose key is still
                // to come, is not taken; a field cleared (Backspace: "None") is empty.
                std::string typed =
                    tb.hotkey_field ? hotkey_field_text(w->hwnd) : from_wide(widget_text(w->hwnd));
                if (tb.hotkey_field && typed.empty() && !hotkey_field_cleared(w->hwnd))
                    break;
                control* before = syncing_;
                syncing_ = &c;
                if (tb.hotkey_field)
                    tb.enter_text(typed);
                else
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
            } else if (code == LBN_DBLCLK) {
                static_cast<list_box&>(c).dbl_click();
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

// The id is matched against the known timers before it is used as one, so a message with an
// unknown id is ignored.
void form_window::on_timer(UINT_PTR id) {
    for (timer* t : timers_) {
        if (reinterpret_cast<UINT_PTR>(t) != id)
            continue;
        // A tick that opens a message box must not be entered again by the next one.
        if (ticking_[t])
            return;
        // The mark is kept per timer: while this one is busy its further ticks are dropped, not
        // saved up, and other timers go on.
        ticking_[t] = true;
        t->tick();
        ticking_[t] = false;
        return;
    }
}

// The close box, Close in the system menu and Alt+F4.
void form_window::on_close() {
    form_.close_by_user();
}

// dpi_ must be set first, since the fonts and sizes are computed from it. Of the suggested
// rectangle just the position is used; the size comes from the form's twips, so rounding does not
// add up over repeated moves between monitors.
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
        IsWindowEnabled(saved_focus_)) {
        SetFocus(saved_focus_);
        select_if_asked(saved_focus_);
    } else {
        focus_first();
    }
}

// A box that is filled in anew selects its text as it takes the focus from code, as it does
// when Tab brings the focus there.
void form_window::select_if_asked(HWND h) {
    widget* w = find(h);
    if (w && w->model->kind() == control_kind::text_box &&
        static_cast<text_box*>(w->model)->select_on_focus)
        SendMessageW(h, EM_SETSEL, 0, -1);
}

// A window fitted to what it shows changes its client size.
void form_window::fit_client_size() {
    RECT client{0, 0, twips_to_px(form_.client_width, dpi_),
                twips_to_px(form_.client_height, dpi_)};
    RECT outer = window_rect_for_client(client, window_style(), window_ex_style(), dpi_);
    RECT now;
    GetWindowRect(hwnd_, &now);
    if (now.right - now.left == outer.right - outer.left &&
        now.bottom - now.top == outer.bottom - outer.top)
        return;
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT form_window::handle(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (handle_view_extras(msg, wp, lp, result))
        return result;
    switch (msg) {
        case WM_COMMAND:
            // lp is the control's window; it is zero for menu and accelerator commands, which are
            // not passed to on_command.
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
            // Returning 0 keeps DefWindowProcW from destroying the window, so the form decides
            // what closing means.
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
            // The brush is a picture of the tab body in the old colours and has to be taken again
            // before the repaint.
            make_tab_brush();
            InvalidateRect(hwnd_, nullptr, TRUE);
            break;
        case WM_DPICHANGED:
            on_dpi_changed(HIWORD(wp), *reinterpret_cast<RECT*>(lp));
            // Comes after on_dpi_changed because the picture is as large as the tab control, which
            // has just been laid out anew.
            make_tab_brush();
            return 0;
        // IsDialogMessageW asks this when Enter is pressed, to learn which button to push. Zero
        // means there is no default button.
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
            // Without a brush the message goes on to DefWindowProcW, which supplies the standard
            // colours.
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
        // The handle is stored here because messages arrive before the window creation call
        // returns, and handle already needs hwnd_. Messages that come before WM_NCCREATE find no
        // object and get the default treatment.
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<form_window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wp, lp);
    // An exception must not travel through the system's code that called this procedure. It is
    // handed to keep_error and the message counts as answered with 0.
    try {
        return self->handle(msg, wp, lp);
    } catch (...) {
        self->plat_.keep_error(std::current_exception());
        return 0;
    }
}

// Text boxes: a typed character goes through the box's key press handler first, which may
// discard it; a box with the read-only look keeps the arrow pointer.
LRESULT CALLBACK
form_window::edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data) {
    (void)id;
    auto* tb = reinterpret_cast<text_box*>(data);
    LRESULT taken = 0;
    if (special_key_message(hwnd, *tb, msg, wp, lp, taken))
        return taken;
    if (msg == WM_CHAR && tb->on_key_press) {
        char32_t key = static_cast<char32_t>(wp);
        try {
            tb->on_key_press(key);
        } catch (...) {
            win32_platform::keep_current_error();
            return 0;
        }
        if (key == 0)
            return 0;
        wp = static_cast<WPARAM>(key);
    } else if (msg == WM_SETCURSOR && look_of(*tb).arrow_pointer) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    } else if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, edit_proc, subclass_id);
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace pastrel
