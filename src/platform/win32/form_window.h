#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "forms/control.h"
#include "win32/handles.h"

namespace pastrel {

class win32_platform;

// The native window of one form and the view of its controls: it creates a widget for
// each control at the control's twips geometry, mirrors every change of a control onto
// its widget without running handlers, and turns the user's actions into the controls'
// own setters.
class form_window : public form_view {
  public:
    // `dpi` draws the form at that DPI instead of its monitor's (for tests); 0 for the
    // monitor's.
    form_window(win32_platform& plat, form& f, UINT dpi = 0);
    ~form_window() override;
    form_window(const form_window&) = delete;
    form_window& operator=(const form_window&) = delete;

    form& model() const { return form_; }
    HWND hwnd() const { return hwnd_; }
    void changed(control& c, prop p) override;
    // Keyboard navigation of the form (Tab order, Enter, access keys); true when the
    // message was used up.
    bool handle_key(MSG& msg);
    // Puts the window in the middle of the screen.
    void centre();
    // Moves the focus to the first control of the Tab order that can take it.
    void focus_first();

    static void register_class(HINSTANCE instance);
    // The widget that draws `c`, or null.
    HWND widget_hwnd(const control& c);
    UINT dpi() const { return dpi_; }

  private:
    // Widget ids start above IDOK and IDCANCEL, which the dialog keys send on their own.
    static constexpr int first_widget_id = 100;
    static constexpr UINT_PTR subclass_id = 1;

    struct widget {
        control* model = nullptr;
        HWND hwnd = nullptr;
        int id = 0;
        // A list box's rows as the widget holds them.
        std::vector<std::string> rows;
    };

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK
    edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data);
    static LRESULT CALLBACK
    frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    // Owner-drawn list rows and the form's deactivation (picker_controls.cpp); true with
    // `result` set when the message was handled there.
    bool handle_view_extras(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    void place_at_pointer();
    // When the window was last shown, for its deactivation.
    DWORD shown_at_ = 0;
    void on_command(int id, int code);
    void on_notify(const NMHDR& hdr);
    void on_timer(UINT_PTR id);
    void on_close();
    void on_dpi_changed(UINT dpi, const RECT& suggested);
    void on_activate(bool active);
    void select_if_asked(HWND h);
    void fit_client_size();
    HBRUSH on_ctl_color(HDC dc, HWND child);

    void create_window();
    void create_widget(control& c);
    void make_fonts();
    void make_tab_brush();
    void paint_background(HDC dc);
    bool paint_page_background(HWND child, HDC dc);
    void free_fonts();
    void layout();
    void place_window();
    void set_client_size();
    void refresh_states();
    void refresh_rows(list_box& lst);
    void set_widget_text(HWND hwnd, const std::string& text);
    void update_timer(timer& t);
    void move_focus(bool forward, bool from_start = false);
    void report_geometry();
    void show(bool visible);

    widget* find(const control& c);
    widget* find(HWND hwnd);
    widget* find(int id);
    bool shown_on_screen(const control& c) const;
    bool usable(const control& c) const;
    DWORD window_style() const;
    DWORD window_ex_style() const;

    win32_platform& plat_;
    form& form_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    UINT fixed_dpi_ = 0;
    std::vector<widget> widgets_;
    std::vector<timer*> timers_;
    std::map<timer*, bool> ticking_;
    gdi_object<HFONT> font_;
    gdi_object<HFONT> bold_font_;
    gdi_object<HFONT> tab_font_;
    gdi_object<HBRUSH> grey_brush_;
    // The tab control's body as a brush, for the controls drawn on its pages.
    gdi_object<HBITMAP> tab_bitmap_;
    gdi_object<HBRUSH> tab_brush_;
    HWND tab_hwnd_ = nullptr;
    HWND saved_focus_ = nullptr;
    // Set while the view itself writes to a widget: its notifications are not user actions.
    int updating_ = 0;
    // Set while the view tells the form where its window is: not a request to move it.
    bool reporting_ = false;
    // The text box whose new text came from its own widget: not written back.
    control* syncing_ = nullptr;
};

}  // namespace pastrel
