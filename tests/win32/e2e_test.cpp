#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"

#include <commctrl.h>
#include "typing/typing.h"

namespace pastrel_driver {

namespace {

const std::wstring parent_key = L"Software\\Varnock Inc";
const std::wstring program_key = L"Software\\Varnock Inc\\Pastrel";
const wchar_t* const settings_caption = L"Pastrel Setting Screen";
// About, Settings, Exit, Long Date, Short Date: the entries before the snippets.
constexpr int head_entries = 5;
constexpr int exit_position = 3;

// Each test starts the real program on a store of its own making and ends it again.
class e2e_test : public ::testing::Test {
  protected:
    void SetUp() override { reg_delete_tree(parent_key); }
    void TearDown() override {
        stop(second);
        stop(prog);
        reg_delete_tree(parent_key);
    }

    // Starts pastrel.exe and waits until its icon is in the tray.
    void start_program() {
        prog = start(program_path());
        ASSERT_TRUE(prog) << "cannot start "
                          << std::string(program_path().begin(), program_path().end());
        tray = tray_window(prog.pi.dwProcessId, 10000);
        ASSERT_NE(tray, nullptr) << "no tray window";
        ASSERT_TRUE(wait_icon(tray, 10000)) << "no tray icon";
    }

    void seed(const std::vector<std::pair<std::wstring, std::wstring>>& items) {
        reg_write(program_key, L"Number", std::to_wstring(items.size() - 1));
        for (const auto& [name, value] : std::vector<std::pair<std::wstring, std::wstring>>{
                 {L"chk_wav", L"0"},
                 {L"wavfile", L"c:\\windows\\ding.wav"},
                 {L"mon", L"0"},
                 {L"ldate", L"0"},
                 {L"sdate", L"0"}})
            reg_write(program_key, name, value);
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::wstring key = program_key + L"\\" + std::to_wstring(i);
            reg_write(key, L"Caption", items[i].first);
            reg_write(key, L"Text", items[i].second);
        }
    }

    // Opens the popup with a left-button notification and presses Down `downs` times and
    // Enter; the menu wraps around at its end.
    void choose(int downs) {
        post_tray(tray, WM_LBUTTONDOWN);
        HWND popup = wait_popup(5000);
        ASSERT_NE(popup, nullptr) << "no popup menu";
        choose_in_popup(popup, downs);
        ASSERT_TRUE(wait_hidden(popup, 5000)) << "the popup stayed open";
    }

    // The text that choose(downs) puts on the clipboard, once it has replaced another.
    std::wstring chosen_text(int downs) {
        set_clipboard_text(L"something else");
        choose(downs);
        std::wstring got;
        for (int i = 0; i < 200 && (got = clipboard_text()) == L"something else"; ++i)
            Sleep(10);
        return got;
    }

    // Wine's notepad, started into `editor` and in front, ready for typed text; null when it
    // did not come.
    static HWND start_notepad_in_front(running& editor) {
        editor = start(L"C:\\windows\\notepad.exe");
        HWND notepad = wait_notepad(10000);
        if (notepad) {
            bring_to_front(notepad);
            Sleep(200);
        }
        return notepad;
    }

    // The settings window, shown by a right click on the icon and brought to the front.
    HWND show_settings() {
        post_tray(tray, WM_RBUTTONDOWN);
        HWND settings = find_window(prog.pi.dwProcessId, settings_caption, 5000);
        if (settings)
            bring_to_front(settings);
        return settings;
    }

    // A window of this process that holds Ctrl+Shift+Insert, as another program would;
    // null when it cannot.
    static HWND hold_default_hotkey() {
        HWND own = CreateWindowExW(0, L"STATIC", L"holder", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr);
        if (own &&
            !RegisterHotKey(own, holder_id, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, VK_INSERT)) {
            DestroyWindow(own);
            own = nullptr;
        }
        return own;
    }
    static void let_go_of_hotkey(HWND own) {
        UnregisterHotKey(own, holder_id);
        DestroyWindow(own);
    }
    static constexpr int holder_id = 7;
    // Starts the program while this process holds Ctrl+Shift+Insert (in `own`); the box
    // that tells of it, null when none came.
    HWND start_with_hotkey_held(HWND& own) {
        own = hold_default_hotkey();
        if (!own)
            return nullptr;
        start_program();
        return find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 5000);
    }

    running prog;
    running second;
    HWND tray = nullptr;
};

TEST_F(e2e_test, first_run_writes_the_defaults_to_the_registry) {
    start_program();
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> defaults = {
        {L"Number", L"0"}, {L"chk_wav", L"0"}, {L"wavfile", L"c:\\windows\\ding.wav"},
        {L"mon", L"0"},    {L"ldate", L"0"},   {L"sdate", L"0"},
    };
    for (const auto& [name, value] : defaults) {
        bool found = false;
        std::wstring got = reg_read(program_key, name, &found);
        EXPECT_TRUE(found) << std::string(name, name + wcslen(name));
        EXPECT_EQ(got, value) << std::string(name, name + wcslen(name));
    }
    bool typeit_written = true;
    reg_read(program_key, L"chk_typeit", &typeit_written);
    EXPECT_FALSE(typeit_written);
}

TEST_F(e2e_test, a_second_start_ends_at_once_and_leaves_the_first_alone) {
    start_program();
    second = start(program_path());
    ASSERT_TRUE(second);
    EXPECT_EQ(wait_exit(second, 5000), 0);
    EXPECT_EQ(tray_window(second.pi.dwProcessId, 0), nullptr);
    EXPECT_EQ(wait_exit(prog, 0), -1) << "the first instance ended";
    EXPECT_TRUE(icon_present(tray));
}

// Down past the last entry wraps around to About; landing on Exit after one full round
// proves the menu has exactly the head plus one entry for each stored caption.
TEST_F(e2e_test, the_popup_holds_the_fixed_head_and_the_stored_captions) {
    const std::vector<std::vector<std::pair<std::wstring, std::wstring>>> stores = {
        {},
        {{L"Alpha", L"alpha text"}},
        {{L"Alpha", L"alpha text"}, {L"Beta", L"beta text"}, {L"Gamma \u20ac", L"gamma"}},
    };
    for (const auto& items : stores) {
        SCOPED_TRACE(items.size());
        reg_delete_tree(parent_key);
        if (!items.empty())
            seed(items);
        start_program();
        int entries = head_entries + static_cast<int>(items.size());
        choose(entries + exit_position);
        EXPECT_EQ(wait_exit(prog, 5000), 0) << "the entry chosen was not Exit";
        close(prog);
    }
}

// A stored caption's "&" is an ampersand, not an access key: the letter after it chooses
// nothing, and the entry is still there to be chosen.
TEST_F(e2e_test, an_ampersand_in_a_stored_caption_makes_no_access_key) {
    seed({{L"R&D notes", L"rd text"}});
    set_clipboard_text(L"before");
    start_program();
    post_tray(tray, WM_LBUTTONDOWN);
    HWND popup = wait_popup(5000);
    ASSERT_NE(popup, nullptr) << "no popup menu";
    PostMessageW(popup, WM_CHAR, L'd', 1);
    send_and_wait(tray, WM_NULL);
    Sleep(300);
    EXPECT_TRUE(IsWindowVisible(popup)) << "the D of R&D chose the entry";
    EXPECT_EQ(clipboard_text(), L"before");
    choose_in_popup(popup, head_entries + 1);
    ASSERT_TRUE(wait_hidden(popup, 5000));
    for (int i = 0; i < 200 && clipboard_text() != L"rd text"; ++i)
        Sleep(10);
    EXPECT_EQ(clipboard_text(), L"rd text");
}

// The popup opens beside the pointer towards the middle of the screen and never under
// the pointer, so the second click of a double click on the icon lands outside it.
TEST_F(e2e_test, the_popup_opens_beside_the_pointer_and_not_under_it) {
    start_program();
    int w = GetSystemMetrics(SM_CXSCREEN);
    int h = GetSystemMetrics(SM_CYSCREEN);
    const POINT pointers[] = {{w - 10, 10}, {w - 10, h - 10}, {10, 10}, {10, h - 10}};
    for (POINT p : pointers) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        SetCursorPos(p.x, p.y);
        // Wine moves the X pointer on its own time: the popup must not be asked for while the
        // pointer still stands where the last round left it.
        POINT at{};
        for (int i = 0; i < 100 && (!GetCursorPos(&at) || at.x != p.x || at.y != p.y); ++i)
            Sleep(10);
        Sleep(50);
        post_tray(tray, WM_LBUTTONDOWN);
        HWND popup = wait_popup(5000);
        ASSERT_NE(popup, nullptr) << "no popup menu";
        RECT r;
        GetWindowRect(popup, &r);
        EXPECT_FALSE(PtInRect(&r, p))
            << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
        // Its nearest corner is beside the pointer.
        EXPECT_LE(std::min(std::abs(r.left - p.x), std::abs(r.right - p.x)), 1);
        EXPECT_LE(std::min(std::abs(r.top - p.y), std::abs(r.bottom - p.y)), 1);
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        ASSERT_TRUE(wait_hidden(popup, 5000)) << "the popup stayed open";
    }
}

TEST_F(e2e_test, exit_removes_the_icon_and_ends_the_process) {
    start_program();
    ASSERT_TRUE(icon_present(tray));
    choose(exit_position);
    EXPECT_EQ(wait_exit(prog, 5000), 0);
    EXPECT_FALSE(icon_present(tray));
}

TEST_F(e2e_test, closing_the_settings_window_ends_the_program) {
    start_program();
    EXPECT_EQ(find_window(prog.pi.dwProcessId, settings_caption, 0), nullptr)
        << "the settings window shows at start";
    post_tray(tray, WM_RBUTTONDOWN);
    HWND settings = find_window(prog.pi.dwProcessId, settings_caption, 5000);
    ASSERT_NE(settings, nullptr) << "a right click did not show the settings window";
    PostMessageW(settings, WM_CLOSE, 0, 0);
    EXPECT_EQ(wait_exit(prog, 5000), 0);
    EXPECT_FALSE(icon_present(tray));
}

// With Type It off a chosen snippet goes to the clipboard as written, marked as the
// program's own delivery so the clipboard monitor leaves it alone. The sound is on with a
// path that names a folder: nothing plays and every delivery still arrives.
TEST_F(e2e_test, a_chosen_snippet_reaches_the_clipboard_exactly) {
    const std::vector<std::pair<std::wstring, std::wstring>> items = {
        {L"Greeting", L"Hello, World!"},
        {L"Accents", L"\u00e4\u00f6\u00fc \u20ac \u00df \u00c9t\u00e9"},
        {L"Lines", L"first line\r\n\tsecond line\r\nthird"},
    };
    seed(items);
    reg_write(program_key, L"chk_wav", L"1");
    reg_write(program_key, L"wavfile", L"C:\\windows");
    start_program();
    for (std::size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(k);
        set_clipboard_text(L"something else");
        choose(head_entries + static_cast<int>(k) + 1);
        std::wstring got;
        for (int i = 0; i < 200 && (got = clipboard_text()) == L"something else"; ++i)
            Sleep(10);
        EXPECT_EQ(got, items[k].second);
        EXPECT_TRUE(clipboard_has_format(L"Varnock.Pastrel.Delivery"));
    }
    EXPECT_EQ(wait_exit(prog, 200), -1) << "the program ended";
}

// The popup over a registry that another program changes while the menu is closed: each
// opening delivers what the registry holds at that moment, whether it changed or not.
TEST_F(e2e_test, a_change_made_by_another_program_shows_on_the_next_popup) {
    seed({{L"First", L"one"}, {L"Second", L"two"}});
    start_program();
    const std::wstring second_key = program_key + L"\\1";
    const std::wstring third_key = program_key + L"\\2";
    struct {
        const char* name;
        std::function<void()> change;
        int entry;
        std::wstring text;
    } cases[] = {
        {"unchanged", [] {}, 2, L"two"},
        {"a text rewritten", [&] { reg_write(second_key, L"Text", L"two, rewritten"); }, 2,
         L"two, rewritten"},
        {"unchanged after the change", [] {}, 2, L"two, rewritten"},
        {"an item added",
         [&] {
             reg_write(third_key, L"Caption", L"Third");
             reg_write(third_key, L"Text", L"three");
             reg_write(program_key, L"Number", L"2");
         },
         3, L"three"},
        {"unchanged once more", [] {}, 3, L"three"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        set_clipboard_text(L"something else");
        choose(head_entries + c.entry);
        std::wstring got;
        for (int i = 0; i < 200 && (got = clipboard_text()) == L"something else"; ++i)
            Sleep(10);
        EXPECT_EQ(got, c.text);
    }
}

// The editing round on the real window: Add and Apply store a new item; a row selected,
// its text typed over and saved, is stored and delivered by the next popup. (A multi-line
// box set with WM_SETTEXT sends no EN_CHANGE, so the text is typed as a user would.)
TEST_F(e2e_test, add_apply_then_edit_and_save_reach_the_registry_and_the_menu) {
    seed({{L"Alpha", L"alpha"}});
    start_program();
    post_tray(tray, WM_RBUTTONDOWN);
    HWND settings = find_window(prog.pi.dwProcessId, settings_caption, 5000);
    ASSERT_NE(settings, nullptr);
    auto wait_value = [](const std::wstring& key, const wchar_t* name, const std::wstring& want) {
        std::wstring got;
        for (int i = 0; i < 300 && (got = reg_read(key, name)) != want; ++i)
            Sleep(10);
        return got;
    };
    const std::wstring item1 = program_key + L"\\1";
    PostMessageW(FindWindowExW(settings, nullptr, L"Button", L"Add"), BM_CLICK, 0, 0);
    Sleep(100);
    PostMessageW(FindWindowExW(settings, nullptr, L"Button", L"&Apply"), BM_CLICK, 0, 0);
    EXPECT_EQ(wait_value(item1, L"Caption", L"NEW-ITEM"), L"NEW-ITEM");
    EXPECT_EQ(wait_value(item1, L"Text", L"Item number 1"), L"Item number 1");
    EXPECT_EQ(wait_value(program_key, L"Number", L"1"), L"1");

    // The user picks the new row, edits its text on the second tab and saves it.
    HWND list = find_descendant(settings, L"ListBox");
    ASSERT_NE(list, nullptr);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    select_tab(settings, 1);
    HWND text = nullptr;
    for (HWND e = FindWindowExW(settings, nullptr, L"Edit", nullptr); e;
         e = FindWindowExW(settings, e, L"Edit", nullptr)) {
        if (IsWindowVisible(e) && (GetWindowLongW(e, GWL_STYLE) & ES_MULTILINE))
            text = e;
    }
    ASSERT_NE(text, nullptr) << "no text box on the Items Text tab";
    EXPECT_EQ(window_text(text), L"Item number 1");
    // Typed over the selected old text, as a user would.
    const std::wstring edited = L"Gr\u00fc\u00dfe, \u20ac 5";
    SendMessageW(text, EM_SETSEL, 0, -1);
    for (wchar_t ch : edited)
        SendMessageW(text, WM_CHAR, ch, 1);
    HWND save = nullptr;
    for (HWND b = FindWindowExW(settings, nullptr, L"Button", L"Save"); b;
         b = FindWindowExW(settings, b, L"Button", L"Save")) {
        if (IsWindowVisible(b))
            save = b;
    }
    ASSERT_NE(save, nullptr);
    PostMessageW(save, BM_CLICK, 0, 0);
    EXPECT_EQ(wait_value(item1, L"Text", edited), edited);

    PostMessageW(FindWindowExW(settings, nullptr, L"Button", L"Cancel"), BM_CLICK, 0, 0);
    ASSERT_TRUE(wait_hidden(settings, 5000));
    std::wstring got = chosen_text(head_entries + 2);
    EXPECT_EQ(got, edited);
    EXPECT_EQ(reg_read(item1, L"Text"), edited);
}

// Move up on the real window: the selected row's snippet and the one above change places in
// the registry, texts with them, and the next popup shows the new order.
TEST_F(e2e_test, move_up_swaps_the_snippets_in_the_registry_and_the_menu) {
    seed({{L"Alpha", L"alpha"}, {L"Beta", L"beta"}, {L"Gamma", L"gamma"}});
    start_program();
    HWND settings = show_settings();
    ASSERT_NE(settings, nullptr);
    HWND list = find_descendant(settings, L"ListBox");
    ASSERT_NE(list, nullptr);
    SendMessageW(list, LB_SETCURSEL, 2, 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    HWND up = FindWindowExW(settings, nullptr, L"Button", L"Move up");
    ASSERT_NE(up, nullptr);
    for (int i = 0; i < 300 && !IsWindowEnabled(up); ++i)
        Sleep(10);
    ASSERT_TRUE(IsWindowEnabled(up)) << "Move up stays off for the last row";
    PostMessageW(up, BM_CLICK, 0, 0);
    const std::wstring item1 = program_key + L"\\1";
    const std::wstring item2 = program_key + L"\\2";
    for (int i = 0; i < 300 && reg_read(item1, L"Caption") != L"Gamma"; ++i)
        Sleep(10);
    EXPECT_EQ(reg_read(item1, L"Caption"), L"Gamma");
    EXPECT_EQ(reg_read(item1, L"Text"), L"gamma");
    EXPECT_EQ(reg_read(item2, L"Caption"), L"Beta");
    EXPECT_EQ(reg_read(item2, L"Text"), L"beta");
    EXPECT_EQ(reg_read(program_key, L"Number"), L"2");
    // The moved row stays selected.
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);

    PostMessageW(FindWindowExW(settings, nullptr, L"Button", L"Cancel"), BM_CLICK, 0, 0);
    ASSERT_TRUE(wait_hidden(settings, 5000));
    std::wstring got = chosen_text(head_entries + 2);
    EXPECT_EQ(got, L"gamma");
}

struct wanted_control {
    const wchar_t* cls;
    const wchar_t* text;
    bool multiline;
    HWND found;
};

BOOL CALLBACK match_control(HWND c, LPARAM lp) {
    auto* w = reinterpret_cast<wanted_control*>(lp);
    wchar_t name[64] = {};
    GetClassNameW(c, name, 64);
    bool lines = (GetWindowLongW(c, GWL_STYLE) & ES_MULTILINE) != 0;
    if (_wcsicmp(name, w->cls) == 0 && IsWindowVisible(c) &&
        (!w->text || window_text(c) == w->text) && (!w->multiline || lines)) {
        w->found = c;
        return FALSE;
    }
    return TRUE;
}

// The shown control of the settings window (at any depth) of this class and text (any text
// when null); with `multiline`, only a text box of several lines.
HWND shown_control(HWND settings, const wchar_t* cls, const wchar_t* text, bool multiline = false) {
    wanted_control w{cls, text, multiline, nullptr};
    EnumChildWindows(settings, match_control, reinterpret_cast<LPARAM>(&w));
    return w.found;
}

std::wstring wait_value(const std::wstring& key,
                        const wchar_t* name,
                        const std::wstring& want,
                        int ms = 3000) {
    std::wstring got;
    for (int i = 0; i < ms / 10 && (got = reg_read(key, name)) != want; ++i)
        Sleep(10);
    return got;
}

// Monitor unchecked and checked again with real clicks while the window shows: the next
// copy is stored at once, without the window being closed first.
TEST_F(e2e_test, monitor_checked_again_on_the_shown_window_captures_the_next_copy) {
    seed({{L"Existing", L"existing text"}});
    reg_write(program_key, L"mon", L"1");
    start_program();
    HWND settings = show_settings();
    ASSERT_NE(settings, nullptr);
    select_tab(settings, 2);
    HWND monitor = shown_control(settings, L"Button", L"Monitor The Clipboard");
    ASSERT_NE(monitor, nullptr);
    for (LRESULT want : {BST_UNCHECKED, BST_CHECKED}) {
        click_on(monitor);
        for (int i = 0; i < 300 && SendMessageW(monitor, BM_GETCHECK, 0, 0) != want; ++i)
            Sleep(10);
        ASSERT_EQ(SendMessageW(monitor, BM_GETCHECK, 0, 0), want);
    }
    set_clipboard_text(L"T3 after checking again");
    const std::wstring item1 = program_key + L"\\1";
    EXPECT_EQ(wait_value(item1, L"Caption", L"T3 after checking again", 5000),
              L"T3 after checking again");
    EXPECT_TRUE(IsWindowVisible(settings));
    // The shown list gets the new row after the ones it showed.
    HWND list = find_descendant(settings, L"ListBox");
    ASSERT_NE(list, nullptr);
    std::vector<std::wstring> rows;
    for (int i = 0; i < 300 && (rows = list_rows(list)).size() < 2; ++i)
        Sleep(10);
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"Existing", L"T3 after checking again"}));
}

// Add, the new row chosen, a caption typed and saved, a text typed on Items Text, then OK
// and Yes, all with real clicks and keys: the snippet keeps the text.
TEST_F(e2e_test, yes_at_ok_keeps_the_text_typed_after_the_caption_was_saved) {
    seed({{L"Alpha", L"alpha"}});
    start_program();
    HWND settings = show_settings();
    ASSERT_NE(settings, nullptr);
    HWND list = find_descendant(settings, L"ListBox");
    ASSERT_NE(list, nullptr);
    click_on(shown_control(settings, L"Button", L"Add"));
    for (int i = 0; i < 300 && list_rows(list).size() < 2; ++i)
        Sleep(10);
    ASSERT_EQ(list_rows(list).size(), 2u);
    // The new row chosen, as a click on it would.
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    HWND caption = nullptr;
    for (int i = 0; i < 300 && !caption; ++i) {
        caption = shown_control(settings, L"Edit", L"NEW-ITEM");
        Sleep(10);
    }
    ASSERT_NE(caption, nullptr) << "the new row's caption does not show";
    click_on(caption);
    for (int i = 0; i < 300 && focus_of(settings) != caption; ++i)
        Sleep(10);
    Sleep(100);
    SendMessageW(caption, EM_SETSEL, 0, -1);
    type_text(L"Mine");
    const std::wstring item1 = program_key + L"\\1";
    ASSERT_EQ(wait_value(program_key, L"Number", L"0"), L"0");
    click_on(shown_control(settings, L"Button", L"Save"));
    ASSERT_EQ(wait_value(item1, L"Caption", L"Mine"), L"Mine");

    select_tab(settings, 1);
    HWND text = shown_control(settings, L"Edit", nullptr, true);
    ASSERT_NE(text, nullptr);
    click_on(text);
    for (int i = 0; i < 300 && focus_of(settings) != text; ++i)
        Sleep(10);
    Sleep(100);
    SendMessageW(text, EM_SETSEL, 0, -1);
    type_text(L"my own text");
    for (int i = 0; i < 300 && window_text(text) != L"my own text"; ++i)
        Sleep(10);
    click_on(shown_control(settings, L"Button", L"OK"));
    HWND box = find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 5000);
    ASSERT_NE(box, nullptr) << "OK did not ask about the unsaved changes";
    HWND yes = FindWindowExW(box, nullptr, L"Button", L"&Yes");
    ASSERT_NE(yes, nullptr);
    click_on(yes);
    EXPECT_TRUE(wait_hidden(settings, 5000));
    EXPECT_EQ(wait_value(item1, L"Text", L"my own text"), L"my own text");
    EXPECT_EQ(reg_read(item1, L"Caption"), L"Mine");
}

TEST_F(e2e_test, the_about_box_opens_centred_and_only_ok_closes_it) {
    start_program();
    choose(1);
    HWND about = find_window(prog.pi.dwProcessId, L"About", 5000);
    ASSERT_NE(about, nullptr);
    RECT r;
    GetWindowRect(about, &r);
    EXPECT_LE(std::abs((r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2), 1);
    // The box shows first and takes the focus a moment later.
    wchar_t text[32] = {};
    for (int i = 0; i < 200 && wcscmp(text, L"OK") != 0; ++i) {
        Sleep(10);
        GetWindowTextW(focus_of(about), text, 32);
    }
    EXPECT_STREQ(text, L"OK");

    send_and_wait(about, WM_CLOSE);
    EXPECT_TRUE(IsWindowVisible(about)) << "the close box closed the About box";
    PostMessageW(about, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(about, WM_KEYUP, VK_RETURN, 0xC0000001);
    EXPECT_TRUE(wait_hidden(about, 5000)) << "Enter did not close the About box";
    EXPECT_EQ(wait_exit(prog, 0), -1);
}

// Monitoring on: text another program copies becomes a stored item; a copy that a password
// manager marks as secret does not. Each copy gets time to be seen on its own, so a
// captured secret would take the next index before the plain text that follows it.
TEST_F(e2e_test, copied_text_is_captured_and_secrets_are_not) {
    struct copy {
        const wchar_t* text;
        const wchar_t* marker;
        std::vector<BYTE> data;
        bool captured;
    };
    const std::vector<copy> copies = {
        {L"secret one", L"ExcludeClipboardContentFromMonitorProcessing", {0}, false},
        {L"secret two", L"Clipboard Viewer Ignore", {0}, false},
        {L"secret three", L"CanIncludeInClipboardHistory", {0, 0, 0, 0}, false},
        {L"history allowed", L"CanIncludeInClipboardHistory", {1, 0, 0, 0}, true},
        {L"captured text \u20ac", nullptr, {0}, true},
    };
    seed({{L"Existing", L"existing text"}});
    reg_write(program_key, L"mon", L"1");
    set_clipboard_text(L"already there");
    start_program();

    int next = 1;
    for (const copy& c : copies) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        set_clipboard_text(c.text, c.marker, c.data);
        std::wstring key = program_key + L"\\" + std::to_wstring(next);
        std::wstring caption;
        for (int i = 0; i < (c.captured ? 500 : 30) && caption.empty(); ++i) {
            Sleep(10);
            caption = reg_read(key, L"Caption");
        }
        if (c.captured) {
            EXPECT_EQ(caption, c.text);
            EXPECT_EQ(reg_read(key, L"Text"), c.text);
            ++next;
        } else {
            EXPECT_EQ(caption, L"");
        }
    }
    EXPECT_EQ(reg_read(program_key, L"Number"), std::to_wstring(next - 1));
}

// A restarted shell has lost the icon and says "TaskbarCreated": the program adds it again.
TEST_F(e2e_test, the_icon_comes_back_when_the_shell_restarts) {
    start_program();
    remove_icon(tray);
    ASSERT_FALSE(icon_present(tray));
    PostMessageW(tray, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(wait_icon(tray, 5000));
    choose(exit_position);
    EXPECT_EQ(wait_exit(prog, 5000), 0) << "the icon came back without its notifications";
}

TEST_F(e2e_test, the_settings_window_has_a_fixed_frame_its_size_and_no_taskbar_button) {
    start_program();
    post_tray(tray, WM_RBUTTONDOWN);
    HWND settings = find_window(prog.pi.dwProcessId, settings_caption, 5000);
    ASSERT_NE(settings, nullptr);
    LONG style = GetWindowLongW(settings, GWL_STYLE);
    LONG ex = GetWindowLongW(settings, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_NE(GetWindow(settings, GW_OWNER), nullptr) << "an unowned window gets a taskbar button";
    RECT client;
    GetClientRect(settings, &client);
    EXPECT_EQ(client.right, 6555 / 15);
    EXPECT_EQ(client.bottom, 5745 / 15);
    RECT outer;
    GetWindowRect(settings, &outer);
    EXPECT_EQ(outer.left, 2130 / 15);
    EXPECT_EQ(outer.top, 2295 / 15);
}

// Browse opens the Open dialog with the filter's description and pattern trimmed; the
// file chosen there becomes the sound path.
TEST_F(e2e_test, browse_picks_a_wav_file_through_the_open_dialog) {
    const std::wstring wav = L"C:\\users\\Public\\pastrel test.wav";
    HANDLE f = CreateFileW(wav.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    seed({{L"Alpha", L"alpha"}});
    reg_write(program_key, L"chk_wav", L"1");
    start_program();
    post_tray(tray, WM_RBUTTONDOWN);
    HWND settings = find_window(prog.pi.dwProcessId, settings_caption, 5000);
    ASSERT_NE(settings, nullptr);
    select_tab(settings, 2);
    PostMessageW(FindWindowExW(settings, nullptr, L"Button", L"Browse"), BM_CLICK, 0, 0);
    HWND dialog = find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 5000);
    ASSERT_NE(dialog, nullptr) << "no Open dialog";
    EXPECT_EQ(window_text(GetDlgItem(dialog, 0x470)), L"Wav Files (*.wav)");
    SendMessageW(find_descendant(dialog, L"Edit"), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(wav.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(wait_hidden(dialog, 5000));
    // txt_wavfile is the first edit box of the Settings tab.
    HWND path_box = find_descendant(settings, L"Edit");
    std::wstring path;
    for (int i = 0; i < 200 && _wcsicmp(path.c_str(), wav.c_str()) != 0; ++i) {
        Sleep(10);
        for (HWND e = FindWindowExW(settings, nullptr, L"Edit", nullptr); e;
             e = FindWindowExW(settings, e, L"Edit", nullptr)) {
            if (IsWindowVisible(e))
                path_box = e;
        }
        path = window_text(path_box);
    }
    EXPECT_EQ(_wcsicmp(path.c_str(), wav.c_str()), 0) << std::string(path.begin(), path.end());
    DeleteFileW(wav.c_str());
}

// A control the Tab key stops on, where it sits in the window's client area.
struct tab_stop {
    const wchar_t* what;
    int left_twips;
    int top_twips;
};

// The settings window shown with the focus on its tab control (a click on its first tab),
// tab `tab` brought to the front, then one press of Tab per stop, sent by `press` to the
// control with the focus: the focus moves to each stop in turn, at its twips place, 15
// twips a pixel at Wine's 96 DPI.
void walk_tab(DWORD pid,
              HWND tray,
              int tab,
              const std::vector<tab_stop>& order,
              const std::function<void(HWND)>& press) {
    post_tray(tray, WM_RBUTTONDOWN);
    HWND settings = find_window(pid, settings_caption, 5000);
    ASSERT_NE(settings, nullptr);
    HWND tabs = find_child(settings, L"SysTabControl32");
    // A window manager activates the window in its own time: click again until the focus
    // is there.
    for (int i = 0; i < 300 && focus_of(settings) != tabs; ++i) {
        if (i % 20 == 0) {
            SetForegroundWindow(settings);
            PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            PostMessageW(tabs, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        }
        Sleep(10);
    }
    ASSERT_EQ(focus_of(settings), tabs);
    select_tab(settings, tab);
    HWND at = tabs;
    for (const tab_stop& s : order) {
        std::string what(s.what, s.what + wcslen(s.what));
        press(at);
        HWND next = at;
        for (int i = 0; i < 200 && (next = focus_of(settings)) == at; ++i)
            Sleep(10);
        ASSERT_NE(next, at) << "no focus move to " << what;
        RECT r;
        GetWindowRect(next, &r);
        MapWindowPoints(nullptr, settings, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_LE(std::abs(r.left - s.left_twips / 15), 1) << what;
        EXPECT_LE(std::abs(r.top - s.top_twips / 15), 1) << what;
        at = next;
    }
}

// The Tab key follows the window's own order and skips what is hidden (the other tabs'
// controls) or disabled (Apply), starting from the stop before the date options.
TEST_F(e2e_test, tab_walks_the_date_tab_in_order_with_each_control_in_place) {
    const std::vector<tab_stop> order = {
        {L"opt_sdate(5)", 360, 3360},  {L"opt_sdate(4)", 360, 3000},  {L"opt_sdate(3)", 2880, 2640},
        {L"opt_sdate(2)", 2880, 3360}, {L"opt_sdate(1)", 2880, 3000}, {L"opt_sdate(0)", 360, 2640},
        {L"opt_ldate(1)", 360, 1440},  {L"opt_ldate(0)", 360, 960},   {L"cmd_ok", 1800, 5160},
        {L"cmd_cancel", 3000, 5160},   {L"SSTab1", 120, 120},
    };
    start_program();
    walk_tab(prog.pi.dwProcessId, tray, 3, order, [](HWND at) {
        PostMessageW(at, WM_KEYDOWN, VK_TAB, 1);
        PostMessageW(at, WM_KEYUP, VK_TAB, 0xC0000001);
    });
}

// The Keyboard tab read as a page: top to bottom, and left to right along a line, walked
// with real Tab presses.
TEST_F(e2e_test, tab_walks_the_keyboard_tab_as_it_reads) {
    const std::vector<tab_stop> order = {
        {L"chk_hotkey", 360, 840},       {L"txt_hotkey", 3960, 810},
        {L"chk_expand", 360, 1920},      {L"opt_trigger(0)", 600, 2220},
        {L"opt_trigger(1)", 3720, 2220}, {L"txt_exclude", 2520, 2520},
        {L"chk_paste", 360, 3300},       {L"txt_paste_min", 4620, 3270},
        {L"chk_whole", 360, 3960},       {L"cmd_export", 360, 4530},
        {L"cmd_import", 1560, 4530},     {L"txt_team", 3660, 4560},
        {L"cmd_team", 5520, 4530},       {L"cmd_ok", 1800, 5160},
    };
    start_program();
    walk_tab(prog.pi.dwProcessId, tray, 4, order, [](HWND) { press_chord({VK_TAB}); });
}

// Notepad's text as it stands once typing has stopped for a while.
std::wstring settled_text(HWND notepad, std::size_t expected_length) {
    HWND edit = find_child(notepad, L"Edit");
    std::wstring text;
    int still = 0;
    for (int i = 0; i < 3000 && still < 50; ++i) {
        Sleep(10);
        std::wstring now = window_text(edit);
        still = (now == text && now.size() >= expected_length) ? still + 1 : 0;
        text = now;
    }
    return text;
}

std::wstring with_crlf(const std::string& text) {
    std::wstring out;
    for (char c : text) {
        if (c == '\r')
            out += L"\r\n";
        else
            out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return out;
}

// Test It on the Settings tab: Yes at the question starts notepad and types the
// demonstration into it once it is in front, every line break an Enter.
TEST_F(e2e_test, test_it_types_the_demonstration_into_notepad) {
    start_program();
    post_tray(tray, WM_RBUTTONDOWN);
    HWND settings = find_window(prog.pi.dwProcessId, settings_caption, 5000);
    ASSERT_NE(settings, nullptr);
    select_tab(settings, 2);
    HWND test_it = FindWindowExW(settings, nullptr, L"Button", L"Test It");
    ASSERT_NE(test_it, nullptr);
    PostMessageW(test_it, BM_CLICK, 0, 0);
    HWND question = find_window(prog.pi.dwProcessId, L"Pastrel [Testing Type-It]", 5000);
    ASSERT_NE(question, nullptr) << "no question before the test run";
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    HWND notepad = wait_notepad(10000);
    ASSERT_NE(notepad, nullptr) << "notepad did not start";
    std::wstring expected = with_crlf(pastrel::demo_text());
    std::wstring got = settled_text(notepad, expected.size());
    end_process_of(notepad);
    EXPECT_EQ(got, expected);
}

// While Test It waits for notepad's window (held back here by holding notepad's threads),
// the tray icon still opens the popup; once notepad runs on, the demonstration is typed
// into it as before.
TEST_F(e2e_test, test_it_keeps_the_program_answering_while_it_waits_for_notepad) {
    start_program();
    post_tray(tray, WM_RBUTTONDOWN);
    HWND settings = find_window(prog.pi.dwProcessId, settings_caption, 5000);
    ASSERT_NE(settings, nullptr);
    select_tab(settings, 2);
    PostMessageW(FindWindowExW(settings, nullptr, L"Button", L"Test It"), BM_CLICK, 0, 0);
    HWND question = find_window(prog.pi.dwProcessId, L"Pastrel [Testing Type-It]", 5000);
    ASSERT_NE(question, nullptr);
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    DWORD editor = hold_child_process(prog.pi.dwProcessId, L"notepad.exe", 10000);
    ASSERT_NE(editor, 0u) << "notepad did not start";
    // A click on the icon is a posted message: a wait that only answers sent messages (as
    // WaitForInputIdle does) leaves it queued until the wait is over.
    post_tray(tray, WM_LBUTTONDOWN);
    HWND popup = wait_popup(3000);
    if (popup) {
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        wait_hidden(popup, 5000);
    }
    release_process(editor);
    EXPECT_NE(popup, nullptr) << "the tray icon did not react during the wait";
    HWND notepad = wait_notepad(10000);
    ASSERT_NE(notepad, nullptr);
    std::wstring expected = with_crlf(pastrel::demo_text());
    std::wstring got = settled_text(notepad, expected.size());
    end_process_of(notepad);
    EXPECT_EQ(got, expected);
}

// Type It on: the snippet goes to the window that was in front before the click, typed
// exactly as written, whatever the keyboard layout would make of the keys.
TEST_F(e2e_test, type_it_types_a_chosen_snippet_into_the_window_in_front) {
    const std::wstring text =
        L"Dear Ms. O'Brien,\r\n\tthe \u00e4\u00f6\u00fc, \u00c9t\u00e9 & \u20ac 42 (50% "
        L"off!)\r\n-- Max";
    seed({{L"Letter", text}});
    reg_write(program_key, L"chk_typeit", L"1");
    start_program();
    running editor;
    HWND notepad = start_notepad_in_front(editor);
    ASSERT_NE(notepad, nullptr);
    choose(head_entries + 1);
    std::wstring got = settled_text(notepad, text.size());
    end_process_of(notepad);
    close(editor);
    EXPECT_EQ(got, text);
}

// The snippet picker, opened with the hotkey pressed as a user presses it (SendInput from
// this process) while notepad is in front.
const std::vector<WORD> default_hotkey_keys = {VK_CONTROL, VK_SHIFT, VK_INSERT};

class e2e_picker : public e2e_test {
  protected:
    void TearDown() override {
        if (notepad)
            end_process_of(notepad);
        close(editor);
        e2e_test::TearDown();
    }

    // Notepad started and in front, as the window the user types in.
    void notepad_in_front() {
        editor = start(L"C:\\windows\\notepad.exe");
        notepad = wait_notepad(10000);
        ASSERT_NE(notepad, nullptr) << "notepad did not start";
        ASSERT_TRUE(bring_to_front(notepad));
    }

    // The picker window after the keys, or null when none showed within `ms`.
    HWND press_hotkey(const std::vector<WORD>& keys = default_hotkey_keys, DWORD ms = 5000) {
        press_chord(keys);
        return find_window(prog.pi.dwProcessId, L"Pastrel", ms);
    }

    // The hotkey's picker once it is in front with its search box focused and has settled
    // there (in its first half second it takes the foreground back from a window manager
    // that returns it, and under Wine a key that comes in that moment can be lost), so that
    // the keys typed next reach it; null when none opened.
    HWND press_hotkey_for_typing() {
        HWND picker = press_hotkey();
        if (!picker)
            return nullptr;
        HWND search = find_child(picker, L"Edit");
        for (int i = 0; i < 300 && (GetForegroundWindow() != picker || focus_of(picker) != search);
             ++i)
            Sleep(10);
        Sleep(700);
        return picker;
    }

    // Types `text` into the picker's search box with real keys. Under Wine a key can still
    // be lost while the picker settles in front on a busy machine: then the box is emptied
    // and the text typed again, so what the test checks next is the choice, not the race.
    static void type_into_search(HWND picker, const std::wstring& text) {
        HWND search = find_child(picker, L"Edit");
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0)
                SendMessageW(search, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
            type_text(text);
            for (int i = 0; i < 100 && window_text(search) != text; ++i)
                Sleep(10);
            if (window_text(search) == text)
                return;
        }
    }

    // The list's rows once they are `expected` (or what they are after a few seconds).
    static std::vector<std::wstring> rows_once(HWND list,
                                               const std::vector<std::wstring>& expected) {
        std::vector<std::wstring> rows;
        for (int i = 0; i < 300; ++i) {
            rows = list_rows(list);
            if (rows == expected)
                break;
            Sleep(10);
        }
        return rows;
    }

    // The settings window opened from the icon, its Keyboard tab in front and the hotkey
    // field clicked into, as the label tells the user; `field` stays null on failure.
    void open_hotkey_field(HWND& settings, HWND& field) {
        post_tray(tray, WM_RBUTTONDOWN);
        settings = find_window(prog.pi.dwProcessId, settings_caption, 5000);
        ASSERT_NE(settings, nullptr);
        select_tab(settings, 4);
        HWND box = find_child(settings, L"msctls_hotkey32");
        ASSERT_NE(box, nullptr) << "no hotkey control on the settings window";
        for (int i = 0; i < 200 && !IsWindowVisible(box); ++i)
            Sleep(10);
        ASSERT_TRUE(IsWindowVisible(box));
        SetForegroundWindow(settings);
        click_on(box);
        for (int i = 0; i < 200 && focus_of(settings) != box; ++i)
            Sleep(10);
        ASSERT_EQ(focus_of(settings), box);
        field = box;
    }

    running editor;
    HWND notepad = nullptr;
};

// Typing narrows the list to the rows that match, the first one selected, and Enter types
// that snippet into the window that was in front. Separators are no rows; the two dates
// come after the snippets.
TEST_F(e2e_picker, the_hotkey_opens_the_picker_and_enter_types_the_snippet_found) {
    const std::wstring signature = L"Best regards,\r\n\tMax M\u00fcller \u20ac";
    seed({{L"Greeting", L"Hello, World!"},
          {L"-", L""},
          {L"Address", L"12 Main Street"},
          {L"Signature", signature}});
    reg_write(program_key, L"chk_typeit", L"1");
    start_program();
    notepad_in_front();
    set_clipboard_text(L"untouched");

    HWND picker = press_hotkey();
    ASSERT_NE(picker, nullptr) << "the hotkey opened no picker";
    HWND list = find_child(picker, L"ListBox");
    HWND search = find_child(picker, L"Edit");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(search, nullptr);
    std::vector<std::wstring> rows = list_rows(list);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(std::vector<std::wstring>(rows.begin(), rows.begin() + 3),
              (std::vector<std::wstring>{L"Greeting", L"Address", L"Signature"}));
    EXPECT_EQ(list_selection(list), 0);
    for (int i = 0; i < 200 && GetForegroundWindow() != picker; ++i)
        Sleep(10);
    EXPECT_EQ(GetForegroundWindow(), picker);
    EXPECT_EQ(focus_of(picker), search);

    // The picker opens at the pointer, inside the screen.
    POINT at{};
    GetCursorPos(&at);
    RECT r;
    GetWindowRect(picker, &r);
    EXPECT_TRUE(r.left == at.x || r.right == GetSystemMetrics(SM_CXSCREEN))
        << r.left << " " << at.x;

    type_text(L"SIG");
    EXPECT_EQ(rows_once(list, {L"Signature"}), std::vector<std::wstring>{L"Signature"});
    EXPECT_EQ(list_selection(list), 0);
    press_chord({VK_RETURN});
    EXPECT_TRUE(wait_hidden(picker, 5000)) << "Enter left the picker open";
    std::wstring got = settled_text(notepad, signature.size());
    EXPECT_EQ(got, signature);
    EXPECT_EQ(clipboard_text(), L"untouched");

    // Again, then Down to the second row and Escape: nothing is delivered.
    SetForegroundWindow(notepad);
    picker = press_hotkey();
    ASSERT_NE(picker, nullptr) << "the hotkey opened no picker the second time";
    EXPECT_EQ(window_text(search), L"");
    EXPECT_EQ(list_rows(list).size(), 5u);
    press_chord({VK_DOWN});
    for (int i = 0; i < 200 && list_selection(list) != 1; ++i)
        Sleep(10);
    EXPECT_EQ(list_selection(list), 1);
    press_chord({VK_ESCAPE});
    EXPECT_TRUE(wait_hidden(picker, 5000)) << "Escape left the picker open";
    Sleep(500);
    EXPECT_EQ(window_text(find_child(notepad, L"Edit")), signature);

    // Once more, and a click elsewhere (notepad comes to the front): it closes, nothing
    // delivered.
    picker = press_hotkey();
    ASSERT_NE(picker, nullptr);
    for (int i = 0; i < 200 && GetForegroundWindow() != picker; ++i)
        Sleep(10);
    // A user's click comes after the picker has settled in front (in its first half second
    // it takes the foreground back from a window manager that returns it).
    Sleep(700);
    SetForegroundWindow(notepad);
    EXPECT_TRUE(wait_hidden(picker, 5000)) << "the picker stayed open behind notepad";
    Sleep(300);
    EXPECT_EQ(window_text(find_child(notepad, L"Edit")), signature);
    EXPECT_EQ(clipboard_text(), L"untouched");
    EXPECT_EQ(wait_exit(prog, 0), -1);
}

// With the keyboard watcher on, the hotkey's own releases are held by its hook until the
// picker is up, so the window that saw Ctrl and Shift go down never sees them go up. The
// snippet still arrives with every line break and tab, however often it is asked for.
TEST_F(e2e_picker, a_snippet_picked_after_an_injected_hotkey_keeps_its_enters_and_tabs) {
    const std::wstring text = L"L1\r\nL2\tT\r\nL3";
    seed({{L"Multi", text}});
    for (const wchar_t* option : {L"chk_typeit", L"chk_expand"})
        reg_write(program_key, option, L"1");
    start_program();
    notepad_in_front();
    HWND edit = find_child(notepad, L"Edit");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(bring_to_front(notepad));
        HWND picker = press_hotkey_for_typing();
        ASSERT_NE(picker, nullptr) << "the hotkey opened no picker";
        HWND list = find_child(picker, L"ListBox");
        type_into_search(picker, L"multi");
        std::vector<std::wstring> rows = rows_once(list, {L"Multi"});
        std::wstring typed = window_text(find_child(picker, L"Edit"));
        EXPECT_EQ(rows, std::vector<std::wstring>{L"Multi"})
            << "in front: " << (GetForegroundWindow() == picker) << ", search focused: "
            << (focus_of(picker) == find_child(picker, L"Edit")) << ", search holds \""
            << std::string(typed.begin(), typed.end()) << "\"";
        press_chord({VK_RETURN});
        EXPECT_TRUE(wait_hidden(picker, 5000)) << "Enter left the picker open";
        EXPECT_EQ(settled_text(notepad, text.size()), text);
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    }
}

// Another program holds the combination: the program says so once, naming it and the place
// to change it, and runs on with its icon; the key reaches the other program.
TEST_F(e2e_picker, a_hotkey_another_program_holds_is_named_and_the_program_runs_on) {
    HWND own = nullptr;
    HWND box = start_with_hotkey_held(own);
    ASSERT_NE(box, nullptr) << "no message about the taken hotkey";
    std::wstring message = window_text(GetDlgItem(box, 0xFFFF));
    EXPECT_NE(message.find(L"Ctrl+Shift+Insert"), std::wstring::npos) << message.size();
    EXPECT_NE(message.find(L"Keyboard tab"), std::wstring::npos);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(wait_hidden(box, 5000));
    EXPECT_EQ(wait_exit(prog, 0), -1) << "the program ended";
    EXPECT_TRUE(icon_present(tray));

    press_chord(default_hotkey_keys);
    bool heard = false;
    MSG msg;
    for (int i = 0; i < 200 && !heard; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            heard = heard || msg.message == WM_HOTKEY;
        Sleep(10);
    }
    EXPECT_TRUE(heard) << "the key did not reach the program that holds it";
    EXPECT_EQ(find_window(prog.pi.dwProcessId, L"Pastrel", 300), nullptr);
    // The message came once.
    EXPECT_EQ(find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 300), nullptr);
    let_go_of_hotkey(own);
}

// The Keyboard tab's hotkey field shows the combination and takes a new one pressed in it:
// the new key opens the picker at once and the old one no longer does; Apply stores it. A
// combination without Ctrl, Alt or the Windows key is not taken.
TEST_F(e2e_picker, a_combination_pressed_in_the_hotkey_field_becomes_the_hotkey) {
    start_program();
    HWND settings = nullptr, field = nullptr;
    open_hotkey_field(settings, field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(LOWORD(SendMessageW(field, HKM_GETHOTKEY, 0, 0)),
              MAKEWORD(VK_INSERT, HOTKEYF_CONTROL | HOTKEYF_SHIFT | HOTKEYF_EXT));
    press_chord({VK_CONTROL, VK_MENU, VK_F9});
    for (int i = 0; i < 200 && LOBYTE(SendMessageW(field, HKM_GETHOTKEY, 0, 0)) != VK_F9; ++i)
        Sleep(10);
    EXPECT_EQ(LOWORD(SendMessageW(field, HKM_GETHOTKEY, 0, 0)),
              MAKEWORD(VK_F9, HOTKEYF_CONTROL | HOTKEYF_ALT));
    // Shift and a letter would take a letter from every program.
    press_chord({VK_SHIFT, 'A'});
    Sleep(300);
    PostMessageW(FindWindowExW(settings, nullptr, L"Button", L"&Apply"), BM_CLICK, 0, 0);
    for (int i = 0; i < 300 && reg_read(program_key, L"hotkey") != L"Ctrl+Alt+F9"; ++i)
        Sleep(10);
    EXPECT_EQ(reg_read(program_key, L"hotkey"), L"Ctrl+Alt+F9");

    running other = start(L"C:\\windows\\notepad.exe");
    notepad = wait_notepad(10000);
    ASSERT_NE(notepad, nullptr);
    bring_to_front(notepad);
    EXPECT_EQ(press_hotkey(default_hotkey_keys, 1000), nullptr) << "the old key still works";
    HWND picker = press_hotkey({VK_CONTROL, VK_MENU, VK_F9});
    ASSERT_NE(picker, nullptr) << "the new key opened no picker";
    press_chord({VK_ESCAPE});
    EXPECT_TRUE(wait_hidden(picker, 5000));

    // Backspace in the field empties it: no key, at once and once applied.
    ASSERT_TRUE(bring_to_front(settings));
    focus_control(field);
    for (int i = 0; i < 200 && focus_of(settings) != field; ++i)
        Sleep(10);
    // A Backspace that came before the field had the keyboard is pressed again.
    for (int attempt = 0; attempt < 3 && SendMessageW(field, HKM_GETHOTKEY, 0, 0) != 0;
         ++attempt) {
        press_chord({VK_BACK});
        for (int i = 0; i < 100 && SendMessageW(field, HKM_GETHOTKEY, 0, 0) != 0; ++i)
            Sleep(10);
    }
    ASSERT_EQ(SendMessageW(field, HKM_GETHOTKEY, 0, 0), 0) << "Backspace left the field as it was";
    PostMessageW(FindWindowExW(settings, nullptr, L"Button", L"&Apply"), BM_CLICK, 0, 0);
    bool found = false;
    for (int i = 0; i < 300 && !(reg_read(program_key, L"hotkey", &found).empty() && found); ++i)
        Sleep(10);
    EXPECT_EQ(reg_read(program_key, L"hotkey"), L"");
    bring_to_front(notepad);
    EXPECT_EQ(press_hotkey({VK_CONTROL, VK_MENU, VK_F9}, 1000), nullptr)
        << "the emptied field left the key working";
    close(other);
}

// The texts of a message box's static controls, joined: its prompt.
std::wstring box_prompt(HWND box) {
    std::wstring prompt;
    for (HWND c = FindWindowExW(box, nullptr, L"Static", nullptr); c;
         c = FindWindowExW(box, c, L"Static", nullptr))
        prompt += window_text(c);
    return prompt;
}

// Type It on, notepad in front and then closed, a snippet chosen from the menu or the
// picker: nothing is typed into whatever took notepad's place; the user is told once, and
// after OK the snippet is on the clipboard.
TEST_F(e2e_picker, a_snippet_chosen_after_the_window_in_front_closed_goes_to_the_clipboard) {
    seed({{L"Greeting", L"go on"}});
    reg_write(program_key, L"chk_typeit", L"1");
    start_program();
    for (bool by_picker : {false, true}) {
        SCOPED_TRACE(by_picker ? "the picker" : "the menu");
        notepad_in_front();
        PostMessageW(notepad, WM_CLOSE, 0, 0);
        ASSERT_NE(wait_exit(editor, 5000), -1) << "notepad did not close";
        close(editor);
        notepad = nullptr;
        set_clipboard_text(L"untouched");
        if (by_picker) {
            // Whatever window the window manager hands the focus to once notepad is gone is
            // a place to type; the program's own window in front leaves none.
            SetForegroundWindow(tray);
            for (int i = 0; i < 100 && GetForegroundWindow() != tray; ++i)
                Sleep(10);
            HWND picker = press_hotkey_for_typing();
            ASSERT_NE(picker, nullptr) << "the hotkey opened no picker";
            type_into_search(picker, L"greet");
            press_chord({VK_RETURN});
            EXPECT_TRUE(wait_hidden(picker, 5000));
        } else {
            choose(head_entries + 1);
        }
        HWND box = find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 5000);
        std::wstring held = clipboard_text();
        ASSERT_NE(box, nullptr) << "no message; the clipboard holds \""
                                << std::string(held.begin(), held.end()) << "\"";
        // The box may show before its text is in place.
        std::wstring prompt;
        for (int i = 0; i < 200 && (prompt = box_prompt(box)).empty(); ++i)
            Sleep(10);
        EXPECT_NE(prompt.find(L"has been closed"), std::wstring::npos)
            << std::string(prompt.begin(), prompt.end());
        bring_to_front(box);
        press_chord({VK_RETURN});
        EXPECT_TRUE(wait_hidden(box, 5000));
        for (int i = 0; i < 300 && clipboard_text() != L"go on"; ++i)
            Sleep(10);
        EXPECT_EQ(clipboard_text(), L"go on");
        EXPECT_EQ(find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 300), nullptr)
            << "more than one message";
    }
}

// The combination is taken at start; once the other program lets it go, the same keys
// pressed again in the field take it (Apply is there to keep it), and it opens the picker
// over notepad.
TEST_F(e2e_picker, a_hotkey_let_go_is_taken_when_its_keys_are_pressed_in_the_field_again) {
    seed({{L"Greeting", L"Hello"}});
    HWND own = nullptr;
    HWND box = start_with_hotkey_held(own);
    ASSERT_NE(box, nullptr) << "no message about the taken hotkey";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(wait_hidden(box, 5000));
    let_go_of_hotkey(own);

    HWND settings = nullptr, field = nullptr;
    open_hotkey_field(settings, field);
    ASSERT_NE(field, nullptr);
    HWND apply = FindWindowExW(settings, nullptr, L"Button", L"&Apply");
    EXPECT_FALSE(IsWindowEnabled(apply));
    press_chord(default_hotkey_keys);
    for (int i = 0; i < 300 && !IsWindowEnabled(apply); ++i)
        Sleep(10);
    EXPECT_TRUE(IsWindowEnabled(apply)) << "the same keys again left Apply disabled";
    PostMessageW(apply, BM_CLICK, 0, 0);
    for (int i = 0; i < 300 && IsWindowEnabled(apply); ++i)
        Sleep(10);
    EXPECT_EQ(reg_read(program_key, L"hotkey"), L"Ctrl+Shift+Insert");
    // No second message about the key.
    EXPECT_EQ(find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 300), nullptr);

    notepad_in_front();
    HWND picker = press_hotkey();
    ASSERT_NE(picker, nullptr) << "the hotkey, free again, opened no picker";
    press_chord({VK_ESCAPE});
    EXPECT_TRUE(wait_hidden(picker, 5000));
}

// Runs only on a display without a window manager (see CMakeLists.txt): Wine's icon docked
// in the tray host paints and takes clicks only then. A real click makes the tray host's
// dock, not the program, the foreground window, which a posted notification never shows.
class e2e_tray_click : public e2e_test {
  protected:
    // Notepad in front, as a user's click into its text leaves it.
    HWND notepad_in_front() {
        HWND notepad = wait_notepad(10000);
        if (!notepad)
            return nullptr;
        RECT r;
        GetWindowRect(find_child(notepad, L"Edit"), &r);
        run_xdotool(L"mousemove " + std::to_wstring((r.left + r.right) / 2) + L" " +
                    std::to_wstring((r.top + r.bottom) / 2) + L" click 1");
        for (int i = 0; i < 500 && GetForegroundWindow() != notepad; ++i)
            Sleep(10);
        return GetForegroundWindow() == notepad ? notepad : nullptr;
    }

    // A real click (xdotool) on the docked icon, then G chosen with real keys.
    void click_icon_and_choose(const std::wstring& click) {
        ASSERT_TRUE(run_xdotool(click));
        HWND popup = wait_popup(5000);
        ASSERT_NE(popup, nullptr) << "a real click on the docked icon opened no popup "
                                     "(does a window manager run on the display?)";
        type_in_popup(head_entries + 1);
        ASSERT_TRUE(wait_hidden(popup, 5000)) << "the popup stayed open";
    }
};

// The trayer panel holds only this program's icon; the pointer comes onto it and rests a
// moment before the click, as a user's hand does.
const wchar_t* const click_icon =
    L"search --onlyvisible --classname ^panel$ mousemove --window %1 11 14 sleep 0.3 click 1";

// A message of the start answered with a real click on its OK, with the icon in the tray;
// then a real click on the docked icon opens the popup, which Escape closes.
void answer_then_click_the_icon(HWND box, HWND tray) {
    EXPECT_TRUE(icon_present(tray));
    RECT r;
    GetWindowRect(GetDlgItem(box, IDOK), &r);
    ASSERT_TRUE(run_xdotool(L"mousemove " + std::to_wstring((r.left + r.right) / 2) + L" " +
                            std::to_wstring((r.top + r.bottom) / 2) + L" click 1"));
    EXPECT_TRUE(wait_hidden(box, 5000));
    ASSERT_TRUE(run_xdotool(click_icon));
    HWND popup = wait_popup(5000);
    EXPECT_NE(popup, nullptr) << "a real click on the docked icon opened no popup";
    if (popup) {
        press_chord({VK_ESCAPE});
        EXPECT_TRUE(wait_hidden(popup, 5000));
    }
}

// Type It on, notepad in front, the docked icon clicked for real: "go" is typed into
// notepad and the clipboard is left as it was. Then the same once notepad has been closed
// and another one brought forward by a program, with the pointer still resting on the
// icon: no window in front was seen since, and the click finds the new notepad.
TEST_F(e2e_tray_click, type_it_after_a_real_click_types_into_the_window_that_was_in_front) {
    seed({{L"G", L"go"}});
    reg_write(program_key, L"chk_typeit", L"1");
    start_program();
    running editor = start(L"C:\\windows\\notepad.exe");
    HWND notepad = notepad_in_front();
    ASSERT_NE(notepad, nullptr) << "notepad did not come to the front";
    set_clipboard_text(L"untouched");
    click_icon_and_choose(click_icon);
    std::wstring got = settled_text(notepad, 2);
    end_process_of(notepad);
    close(editor);
    EXPECT_EQ(got, L"go");
    EXPECT_EQ(clipboard_text(), L"untouched");

    running other = start(L"C:\\windows\\notepad.exe");
    HWND second = wait_notepad(10000);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(bring_to_front(second, 5000));
    click_icon_and_choose(L"click 1");
    got = settled_text(second, 2);
    end_process_of(second);
    close(other);
    EXPECT_EQ(got, L"go");
}

// Paste It on, the docked icon clicked for real: notepad gets the snippet through the
// clipboard, and the clipboard holds the user's own text again afterwards.
TEST_F(e2e_tray_click, paste_it_after_a_real_click_pastes_and_gives_the_clipboard_back) {
    const std::wstring text = L"Pasted after a real click \u2713\r\nsecond line";
    seed({{L"G", text}});
    reg_write(program_key, L"chk_typeit", L"1");
    reg_write(program_key, L"chk_paste", L"1");
    start_program();
    running editor = start(L"C:\\windows\\notepad.exe");
    HWND notepad = notepad_in_front();
    ASSERT_NE(notepad, nullptr) << "notepad did not come to the front";
    set_clipboard_text(L"the user's own copy");
    DWORD copies = GetClipboardSequenceNumber();
    click_icon_and_choose(click_icon);
    std::wstring got = settled_text(notepad, text.size());
    end_process_of(notepad);
    close(editor);
    EXPECT_EQ(got, text);
    // It went through the clipboard (typing leaves the clipboard alone), which holds the
    // user's own text again.
    EXPECT_GT(GetClipboardSequenceNumber(), copies);
    EXPECT_EQ(clipboard_text(), L"the user's own copy");
}

// Another program holds the hotkey at start: the message about it comes once the icon is in
// the tray, and after it is answered a real click on the docked icon opens the popup.
TEST_F(e2e_tray_click, a_hotkey_taken_at_start_is_told_and_the_docked_icon_still_takes_clicks) {
    seed({{L"G", L"go"}});
    HWND own = nullptr;
    HWND box = start_with_hotkey_held(own);
    ASSERT_NE(box, nullptr) << "no message about the taken hotkey";
    answer_then_click_the_icon(box, tray);
    let_go_of_hotkey(own);
}

// Lets everyone only read the program key (and give the rights back); false when the
// registry does not take the change.
bool set_program_key_read_only(bool read_only) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, program_key.c_str(), 0, READ_CONTROL | WRITE_DAC, &k) !=
        ERROR_SUCCESS)
        return false;
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    alignas(DWORD) BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD sid_size = sizeof(everyone);
    alignas(DWORD) BYTE acl_bytes[256];
    auto* acl = reinterpret_cast<PACL>(acl_bytes);
    bool ok = true;
    if (read_only) {
        ok = CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sid_size) &&
             InitializeAcl(acl, sizeof(acl_bytes), ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ | WRITE_DAC | DELETE, everyone) &&
             SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
    } else {
        ok = SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);  // no DACL: all rights
    }
    ok = ok && RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
}

// A registry key that refuses every write, and a damaged value to repair at start: the
// message about it comes once the icon is docked, and after it is answered a real click on
// the docked icon opens the popup.
TEST_F(e2e_tray_click, a_store_that_refuses_writes_is_told_and_the_docked_icon_takes_clicks) {
    seed({{L"G", L"go"}});
    reg_write(program_key, L"ldate", L"damaged");  // rewritten at start, which is refused
    ASSERT_TRUE(set_program_key_read_only(true));
    reg_write(program_key, L"probe", L"written");
    bool written = false;
    reg_read(program_key, L"probe", &written);
    if (written) {
        set_program_key_read_only(false);
        GTEST_SKIP() << "this registry writes to a key whose DACL only lets it be read";
    }
    start_program();
    HWND box = find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 5000);
    EXPECT_NE(box, nullptr) << "no message about the store that keeps no changes";
    if (box)
        answer_then_click_the_icon(box, tray);
    EXPECT_TRUE(set_program_key_read_only(false));
}

// The hotkey pressed while the popup of a real click on the icon is open: the menu closes,
// the picker comes up in front, and the letters and Enter typed next choose in the picker
// and type the snippet into notepad, not into the menu.
TEST_F(e2e_tray_click, the_hotkey_pressed_while_the_popup_is_open_closes_it_for_the_picker) {
    seed({{L"Greeting", L"Hello"}, {L"Second", L"the second one"}});
    reg_write(program_key, L"chk_typeit", L"1");
    start_program();
    running editor = start(L"C:\\windows\\notepad.exe");
    HWND notepad = notepad_in_front();
    ASSERT_NE(notepad, nullptr) << "notepad did not come to the front";
    ASSERT_TRUE(run_xdotool(click_icon));
    HWND popup = wait_popup(5000);
    ASSERT_NE(popup, nullptr) << "a real click on the docked icon opened no popup";
    press_chord(default_hotkey_keys);
    EXPECT_TRUE(wait_hidden(popup, 5000)) << "the popup stayed open over the picker";
    HWND picker = find_window(prog.pi.dwProcessId, L"Pastrel", 5000);
    ASSERT_NE(picker, nullptr) << "the hotkey opened no picker";
    for (int i = 0; i < 300 && GetForegroundWindow() != picker; ++i)
        Sleep(10);
    EXPECT_EQ(GetForegroundWindow(), picker);
    HWND search = find_child(picker, L"Edit");
    type_text(L"sec");
    for (int i = 0; i < 300 && window_text(search) != L"sec"; ++i)
        Sleep(10);
    EXPECT_EQ(window_text(search), L"sec");
    press_chord({VK_RETURN});
    EXPECT_TRUE(wait_hidden(picker, 5000)) << "Enter left the picker open";
    std::wstring got = settled_text(notepad, 14);
    end_process_of(notepad);
    close(editor);
    EXPECT_EQ(got, L"the second one");
    EXPECT_EQ(wait_exit(prog, 0), -1);
}

// pastrel.exe with a command line, as a shortcut or a script starts it; its exit code, or -1
// when it did not end within 20 seconds.
int run_command(const std::wstring& args) {
    std::wstring exe = program_path();
    std::wstring line = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return -2;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

// The commands of other starts reach the running program through its pipe: --deliver types
// a snippet into notepad in front, by the rules of a menu choice; an unknown name is refused
// and types nothing; --quit ends the program as Exit does.
TEST_F(e2e_test, deliver_and_quit_reach_the_running_program_through_its_pipe) {
    const std::wstring text = L"Kind regards,\r\nAlex \u00e4\u20ac";
    seed({{L"Signature", text}, {L"Hours", L"Mo-Fr 8-17"}});
    reg_write(program_key + L"\\0", L"Abbreviation", L";sig");
    reg_write(program_key, L"chk_typeit", L"1");
    start_program();
    running editor;
    HWND notepad = start_notepad_in_front(editor);
    ASSERT_NE(notepad, nullptr);
    EXPECT_EQ(run_command(L"--deliver nobody"), 1);
    EXPECT_EQ(run_command(L"--deliver ;sig"), 0);
    std::wstring got = settled_text(notepad, text.size());
    end_process_of(notepad);
    close(editor);
    EXPECT_EQ(got, text);
    EXPECT_EQ(wait_exit(prog, 0), -1);
    EXPECT_EQ(run_command(L"--quit"), 0);
    EXPECT_EQ(wait_exit(prog, 5000), 0) << "--quit did not end the program";
    EXPECT_EQ(run_command(L"--quit"), 1) << "with none running, --quit has nothing to end";
}

// A second plain start shows the running program's settings window, and ends.
TEST_F(e2e_test, a_second_plain_start_opens_the_settings_window_of_the_running_one) {
    start_program();
    EXPECT_EQ(find_window(prog.pi.dwProcessId, settings_caption, 0), nullptr);
    second = start(program_path());
    ASSERT_TRUE(second);
    EXPECT_EQ(wait_exit(second, 5000), 0);
    EXPECT_NE(find_window(prog.pi.dwProcessId, settings_caption, 5000), nullptr);
}

TEST(e2e_version, the_exe_carries_its_version_record) {
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> record = {
        {L"CompanyName", L"Varnock Inc"},
        {L"ProductName", L"Varnock Pastrel 2.0"},
        {L"FileVersion", L"2.00"},
        {L"ProductVersion", L"2.00"},
    };
    for (const auto& [name, value] : record)
        EXPECT_EQ(version_string(program_path(), L"040904B0", name), value)
            << std::string(name, name + wcslen(name));
}

}  // namespace

}  // namespace pastrel_driver
