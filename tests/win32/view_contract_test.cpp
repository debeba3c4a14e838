// The view contract on the Win32 view, in the same process as the view (under Wine on
// this machine).
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../refused_window.h"
#include "../view_contract.h"
#include "platform/win32/form_window.h"
#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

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
        SetTimer(nullptr, 0, 50, read_open_popup);
        EXPECT_EQ(the_platform().ui().popup_menu(items), -1);
        EXPECT_TRUE(popup_seen) << "the popup was not found while it was open";
        return popup_read;
    }

  private:
    form& form_;
    form_window view_;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(win32, view_contract, win32_view);

namespace {

// The system's name of a key, with the extended bit of the navigation block or without.
std::wstring system_key_name(UINT vk, bool extended) {
    wchar_t name[64] = {};
    LONG lp =
        static_cast<LONG>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16) | (extended ? (1L << 24) : 0);
    GetKeyNameTextW(lp, name, 64);
    return name;
}

// The pixels of a control's client area on a white ground, as `paint` draws them.
std::vector<COLORREF> pixels_of(HWND control, const std::function<void(HDC)>& paint) {
    RECT rc{};
    GetClientRect(control, &rc);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    paint(dc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < rc.bottom; ++y) {
        for (int x = 0; x < rc.right; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

}  // namespace

// The hotkey field shows the names of the keys the program listens for: Insert and End of
// the navigation block, not the keypad's keys of the same virtual key. Its drawing is read
// back and compared with the expected names drawn in its font at its text's place.
TEST(win32_hotkey_field, names_the_keys_of_the_combination_it_holds) {
    struct {
        const char* combination;
        std::vector<UINT> modifiers;
        UINT key;
        bool navigation_block;
    } cases[] = {
        {"Ctrl+Shift+Insert", {VK_CONTROL, VK_SHIFT}, VK_INSERT, true},
        {"Ctrl+Alt+End", {VK_CONTROL, VK_MENU}, VK_END, true},
        {"Ctrl+Alt+F9", {VK_CONTROL, VK_MENU}, VK_F9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combination);
        std::wstring expected;
        for (UINT m : c.modifiers)
            expected += system_key_name(m, false) + L" + ";
        expected += system_key_name(c.key, c.navigation_block);
        if (c.navigation_block) {
            ASSERT_NE(system_key_name(c.key, true), system_key_name(c.key, false))
                << "the system names both keys alike: nothing to tell apart";
        }
        contract_form f;
        f.txt.hotkey_field = true;
        f.txt.set_text(c.combination);
        win32_view view(f, 96);
        HWND field = view.hwnd(f.txt);
        ASSERT_NE(field, nullptr);
        std::vector<COLORREF> shown = pixels_of(field, [field](HDC dc) {
            SendMessageW(field, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        });
        std::vector<COLORREF> wanted = pixels_of(field, [&](HDC dc) {
            HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            TextOutW(dc, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER),
                     expected.c_str(), static_cast<int>(expected.size()));
            SelectObject(dc, old);
        });
        EXPECT_TRUE(shown == wanted) << "the field does not show \"" << from_wide(expected) << "\"";
    }
}

TEST(win32_form_window, a_control_of_a_kind_without_widget_stops_the_window_with_its_name) {
    form f("frmodd");
    f.create<button>("cmd_ok");
    f.create<odd_control>("odd_one");
    expect_refused([&] { form_window view(the_platform(), f, 96); }, "frmodd", "odd_one");
    f.set_view(nullptr);
}

}  // namespace pastrel
