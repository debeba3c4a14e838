// The view contract on the Win32 view, in the same process as the view (under Wine on
// this machine).
#include <windows.h>

#include <map>
#include <memory>

#include "../view_contract.h"
#include "platform/win32/form_window.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

namespace {

// The one platform of the process, made on first use.
win32_platform& the_platform() {
    static auto plat = std::make_unique<win32_platform>(GetModuleHandleW(nullptr));
    return *plat;
}

// The lines of the popup that is open, read while the menu's own loop runs; the menu is
// closed after the reading.
std::vector<popup_item> popup_read;
// Tells a menu that was found but held no lines from one that was never found, since popup_read is
// empty in both cases.
bool popup_seen = false;

// Runs from the message loop of the open menu, because popup_menu does not return to the test
// until the menu closes. While no menu window exists yet, it returns with the timer still running
// and tries again on the next tick.
void CALLBACK read_open_popup(HWND, UINT, UINT_PTR id, DWORD) {
    HWND menu_window = FindWindowW(L"#32768", nullptr);
    if (!menu_window)
        return;
    // A timer made without a window gets its id from the system, so the id passed in is the one to
    // stop. Left running, it would go on to read the next popup.
    KillTimer(nullptr, id);
    auto menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, 0x01E1 /* MN_GETHMENU */, 0, 0));
    int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        // One less than the array, so the last zeroed element still ends the longest text.
        info.cch = 255;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR)
            popup_read.push_back({"", true, false, true});
        else
            popup_read.push_back({from_wide(text), false, (info.fState & MFS_DEFAULT) != 0,
                                  (info.fState & MFS_GRAYED) == 0});
    }
    popup_seen = true;
    // Closes the menu with nothing chosen, which is why popup expects -1 from popup_menu.
    EndMenu();
}

class win32_view {
  public:
    // The form is shown only once view_ is built and hidden before view_ is destroyed, so both
    // changes happen while the view exists. The form is held by reference and must outlive this
    // object.
    win32_view(form& f, int dpi) : form_(f), view_(the_platform(), f, static_cast<UINT>(dpi)) {
        f.set_visible(true);
    }
    ~win32_view() { form_.set_visible(false); }

    HWND hwnd(const control& c) { return view_.widget_hwnd(c); }
    pixel_rect geometry(const control& c) {
        RECT r{};
        GetWindowRect(hwnd(c), &r);
        // Maps both corners from screen to client coordinates: with the client area at (100, 100),
        // a control at (110, 140) on the screen is reported at (10, 40).
        MapWindowPoints(nullptr, view_.hwnd(), reinterpret_cast<POINT*>(&r), 2);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    std::string text(const control& c) {
        wchar_t buf[512] = {};
        int n = GetWindowTextW(hwnd(c), buf, 512);
        return from_wide(buf, static_cast<std::size_t>(n));
    }
    bool checked(const control& c) {
        return SendMessageW(hwnd(c), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void user_click(control& c) {
        // Sent, not posted, so the click has been handled by the time raise_kept_error is called.
        SendMessageW(hwnd(c), BM_CLICK, 0, 0);
        the_platform().raise_kept_error();
    }
    void user_type(control& c, char ch) {
        SendMessageW(hwnd(c), WM_CHAR, static_cast<WPARAM>(ch), 0);
        the_platform().raise_kept_error();
    }
    // Presses Tab from the first control until the focus comes back to it.
    std::vector<control*> tab_chain() {
        std::map<HWND, control*> by_hwnd;
        for (const auto& c : form_.controls()) {
            if (HWND h = hwnd(*c))
                by_hwnd[h] = c.get();
        }
        view_.focus_first();
        std::vector<control*> chain;
        HWND first = GetFocus();
        HWND at = first;
        // Also stops when the focus lands on a window that is no control of the form, or when the
        // chain outgrows the form. With three controls, a cycle that never meets the first again
        // ends at four entries, one more than a right chain can have.
        while (at && by_hwnd.count(at) && chain.size() <= by_hwnd.size()) {
            chain.push_back(by_hwnd[at]);
            MSG tab{};
            tab.hwnd = at;
            tab.message = WM_KEYDOWN;
            tab.wParam = VK_TAB;
            view_.handle_key(tab);
            at = GetFocus();
            if (at == first)
                break;
        }
        return chain;
    }
    std::vector<popup_item> popup(const std::vector<popup_item>& items) {
        popup_read.clear();
        popup_seen = false;
        // Set before popup_menu, which blocks; afterwards nothing could start the reading.
        SetTimer(nullptr, 0, 50, read_open_popup);
        EXPECT_EQ(the_platform().popup_menu(items), -1);
        EXPECT_TRUE(popup_seen) << "the popup was not found while it was open";
        return popup_read;
    }

  private:
    form& form_;
    form_window view_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(win32, view_contract, win32_view);

}  // namespace pastrel
