// Abbreviations typed as a user types them (SendInput from this process, as an on-screen
// keyboard would) into notepad, a password box and the program's own settings window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"

namespace pastrel_driver {

namespace {

const std::wstring vendor_key = L"Software\\Varnock Inc";
const std::wstring store_key = L"Software\\Varnock Inc\\Pastrel";
const wchar_t* const settings_title = L"Pastrel Setting Screen";
const std::wstring signature = L"Best regards,\r\nMax M\u00fcller";

// Runs this thread's messages (the test's own window) until `done` or `ms` have passed.
bool pump_until(const std::function<bool()>& done, DWORD ms) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// The control's text once it is `want`, or as it is after a few seconds.
std::wstring text_once(HWND control, const std::wstring& want) {
    std::wstring got;
    pump_until([&] { return (got = window_text(control)) == want; }, 5000);
    return got;
}

struct line_box_search {
    HWND found = nullptr;
    LONG top = 0;
};

BOOL CALLBACK match_line_box(HWND h, LPARAM lp) {
    auto* s = reinterpret_cast<line_box_search*>(lp);
    wchar_t cls[16] = {};
    GetClassNameW(h, cls, 16);
    RECT r;
    GetWindowRect(h, &r);
    if (lstrcmpiW(cls, L"Edit") == 0 && IsWindowVisible(h) &&
        !(GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE) && (!s->found || r.top < s->top)) {
        s->found = h;
        s->top = r.top;
    }
    return TRUE;
}

// The top-most single-line box shown among the descendants of `parent`.
HWND top_line_box(HWND parent) {
    line_box_search s;
    EnumChildWindows(parent, match_line_box, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// A click in the middle of the window, as a user gives a box the focus, once the window is
// the one on the screen there.
void click_on(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    pump_until([&] { return WindowFromPoint(at) == w; }, 2000);
    SetCursorPos(at.x, at.y);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
}

class e2e_expand : public ::testing::Test {
  protected:
    void SetUp() override { reg_delete_tree(vendor_key); }
    void TearDown() override {
        if (notepad)
            end_process_of(notepad);
        close(editor);
        if (own_window)
            DestroyWindow(own_window);
        stop(prog);
        reg_delete_tree(vendor_key);
    }

    // A snippet with the abbreviation ";sig" beside one without, and expansion on or off.
    void start_with_signature(bool expand) {
        write_options(expand);
        reg_write(store_key + L"\\0", L"Caption", L"Greeting");
        reg_write(store_key + L"\\0", L"Text", L"Hello");
        reg_write(store_key + L"\\1", L"Caption", L"Signature");
        reg_write(store_key + L"\\1", L"Text", signature);
        reg_write(store_key + L"\\1", L"Abbreviation", L";sig");
        start_program();
    }

    // Two snippets' worth of quiet options, expansion on or off.
    static void write_options(bool expand) {
        reg_write(store_key, L"Number", L"1");
        for (const auto& [name, value] : std::vector<std::pair<std::wstring, std::wstring>>{
                 {L"chk_wav", L"0"},
                 {L"wavfile", L"c:\\windows\\ding.wav"},
                 {L"mon", L"0"},
                 {L"ldate", L"0"},
                 {L"sdate", L"0"},
                 {L"chk_expand", expand ? L"1" : L"0"}})
            reg_write(store_key, name, value);
    }

    // The program on the stored snippets, its icon in the tray.
    void start_program() {
        prog = start(program_path());
        ASSERT_TRUE(prog);
        tray = tray_window(prog.pi.dwProcessId, 10000);
        ASSERT_NE(tray, nullptr);
        ASSERT_TRUE(wait_icon(tray, 10000));
    }

    // Notepad in front; its edit control.
    HWND notepad_in_front() {
        editor = start(L"C:\\windows\\notepad.exe");
        notepad = wait_notepad(10000);
        if (!notepad)
            return nullptr;
        front(notepad);
        return find_child(notepad, L"Edit");
    }

    static bool front(HWND w) {
        SetForegroundWindow(w);
        return pump_until([w] { return GetForegroundWindow() == w; }, 2000);
    }

    running prog;
    running editor;
    HWND tray = nullptr;
    HWND notepad = nullptr;
    HWND own_window = nullptr;
};

// The abbreviation and the space after it become the snippet and the space; one that does
// not start a word stays as typed.
TEST_F(e2e_expand, an_abbreviation_typed_into_notepad_becomes_its_snippet) {
    start_with_signature(true);
    EXPECT_EQ(keyboard_watched(tray), 1);
    HWND edit = notepad_in_front();
    ASSERT_NE(edit, nullptr) << "notepad did not start";
    type_text(L";sig ");
    EXPECT_EQ(text_once(edit, signature + L" "), signature + L" ");
    type_text(L"x;sig ;sig ");
    const std::wstring both = signature + L" x;sig " + signature + L" ";
    EXPECT_EQ(text_once(edit, both), both);
}

// The abbreviation typed into a password box stays there as typed. The same typed next
// into an ordinary box of the same window expands, so the program has read the keys typed
// into the password box by then.
TEST_F(e2e_expand, an_abbreviation_typed_into_a_password_box_stays_as_typed) {
    start_with_signature(true);
    HINSTANCE self = GetModuleHandleW(nullptr);
    own_window = CreateWindowExW(0, L"Static", L"Sign in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                 400, 200, nullptr, nullptr, self, nullptr);
    ASSERT_NE(own_window, nullptr);
    // A static window is no dialog: its children get the keys through this thread's loop.
    HWND secret = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD,
                                  10, 10, 300, 24, own_window, nullptr, self, nullptr);
    HWND plain = CreateWindowExW(0, L"Edit", L"",
                                 WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN,
                                 10, 50, 300, 90, own_window, nullptr, self, nullptr);
    ASSERT_TRUE(front(own_window));
    SetFocus(secret);
    type_text(L";sig ");
    EXPECT_EQ(text_once(secret, L";sig "), L";sig ");
    SetFocus(plain);
    type_text(L";sig ");
    EXPECT_EQ(text_once(plain, signature + L" "), signature + L" ");
    EXPECT_EQ(window_text(secret), L";sig ");
}

// The caption box of the settings window is the program's own: nothing expands there,
// nor into notepad behind it. Notepad's expansion afterwards shows the keys were read.
TEST_F(e2e_expand, an_abbreviation_typed_into_the_settings_window_stays_as_typed) {
    start_with_signature(true);
    HWND edit = notepad_in_front();
    ASSERT_NE(edit, nullptr);
    post_tray(tray, WM_RBUTTONDOWN);
    HWND settings = find_window(prog.pi.dwProcessId, settings_title, 5000);
    ASSERT_NE(settings, nullptr);
    // A row chosen in the list, its caption box is the top-most single-line box shown on
    // the first tab.
    HWND list = find_descendant(settings, L"ListBox");
    ASSERT_NE(list, nullptr);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    HWND caption = nullptr;
    pump_until([&] { return (caption = top_line_box(settings)) != nullptr; }, 5000);
    ASSERT_NE(caption, nullptr);
    // The window manager may still be giving the focus to notepad, which has just been
    // started: the click is given again until the box keeps the focus for a moment.
    auto box_focused = [&] {
        return GetForegroundWindow() == settings && focus_of(settings) == caption;
    };
    bool focused = false;
    for (int attempt = 0; attempt < 5 && !focused; ++attempt) {
        front(settings);
        click_on(caption);
        focused = pump_until(box_focused, 2000);
        if (focused) {
            pump_until([] { return false; }, 500);
            focused = box_focused();
        }
    }
    ASSERT_TRUE(focused) << "the caption box did not keep the focus";
    SendMessageW(caption, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    type_text(L";sig ");
    EXPECT_EQ(text_once(caption, L";sig "), L";sig ");

    ASSERT_TRUE(front(notepad));
    type_text(L";sig ");
    EXPECT_EQ(text_once(edit, signature + L" "), signature + L" ");
    EXPECT_EQ(window_text(caption), L";sig ");
}

// Another program brings its window to the front and then notepad again, with no key and no
// click: the part typed before is no longer before the caret's word, so the rest of the
// abbreviation typed after it stays as typed. The whole one typed next still expands.
TEST_F(e2e_expand, a_window_brought_to_the_front_without_input_forgets_what_was_typed) {
    start_with_signature(true);
    own_window =
        CreateWindowExW(0, L"Static", L"Elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300,
                        100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(own_window, nullptr);
    HWND edit = notepad_in_front();
    ASSERT_NE(edit, nullptr) << "notepad did not start";
    // A window manager may hand the focus to the new notepad a moment late.
    pump_until([] { return false; }, 500);
    ASSERT_TRUE(front(notepad));
    type_text(L";si");
    EXPECT_EQ(text_once(edit, L";si"), L";si");
    ASSERT_TRUE(front(own_window));
    pump_until([] { return false; }, 300);
    ASSERT_TRUE(front(notepad));
    pump_until([] { return false; }, 300);
    type_text(L"g ");
    EXPECT_EQ(text_once(edit, L";sig "), L";sig ");
    pump_until([] { return false; }, 500);
    EXPECT_EQ(window_text(edit), L";sig ");
    type_text(L";sig ");
    EXPECT_EQ(text_once(edit, L";sig " + signature + L" "), L";sig " + signature + L" ");
}

// Enter and Backspace pressed with Ctrl and Alt held type nothing in notepad: the
// abbreviation before them stays as typed, and the space before it is not erased for a line
// break that was never typed. The abbreviation typed next, after a space, still expands.
TEST_F(e2e_expand, enter_or_backspace_with_ctrl_and_alt_held_expands_nothing) {
    start_with_signature(true);
    HWND edit = notepad_in_front();
    ASSERT_NE(edit, nullptr) << "notepad did not start";
    for (WORD vk : {VK_RETURN, VK_BACK}) {
        SCOPED_TRACE(vk);
        SetWindowTextW(edit, L"");
        type_text(L"x ;sig");
        ASSERT_EQ(text_once(edit, L"x ;sig"), L"x ;sig");
        press_chord({VK_CONTROL, VK_MENU, vk});
        pump_until([] { return false; }, 700);
        EXPECT_EQ(window_text(edit), L"x ;sig");
        type_text(L" ;sig ");
        const std::wstring expanded = L"x ;sig " + signature + L" ";
        EXPECT_EQ(text_once(edit, expanded), expanded);
    }
}

// Switched off, the program holds no keyboard hook, so it cannot see a key, and the
// abbreviation stays as typed.
TEST_F(e2e_expand, switched_off_the_program_holds_no_hook_and_nothing_expands) {
    start_with_signature(false);
    EXPECT_EQ(keyboard_watched(tray), 0);
    HWND edit = notepad_in_front();
    ASSERT_NE(edit, nullptr);
    type_text(L";sig ");
    EXPECT_EQ(text_once(edit, L";sig "), L";sig ");
    EXPECT_EQ(keyboard_watched(tray), 0);
}

// The box on the Keyboard tab, applied, puts the hook in place and takes it away again.
TEST_F(e2e_expand, the_hook_is_there_only_while_expansion_is_switched_on) {
    start_with_signature(false);
    post_tray(tray, WM_RBUTTONDOWN);
    HWND settings = find_window(prog.pi.dwProcessId, settings_title, 5000);
    ASSERT_NE(settings, nullptr);
    select_tab(settings, 4);
    HWND box = FindWindowExW(settings, nullptr, L"Button",
                             L"Replace an abbreviation with its snippet as I type");
    HWND apply = FindWindowExW(settings, nullptr, L"Button", L"&Apply");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(apply, nullptr);
    auto watched_once = [this](int want) {
        int got = -1;
        pump_until([&] { return (got = keyboard_watched(tray)) == want; }, 5000);
        return got;
    };
    EXPECT_EQ(keyboard_watched(tray), 0);
    for (int want : {1, 0}) {
        SCOPED_TRACE(want);
        PostMessageW(box, BM_CLICK, 0, 0);
        PostMessageW(apply, BM_CLICK, 0, 0);
        EXPECT_EQ(watched_once(want), want);
        EXPECT_EQ(reg_read(store_key, L"chk_expand"), want ? L"1" : L"0");
    }
}

// A template that asks for a name, beside a snippet with braces whose "Fill in fields" is
// off, both with abbreviations.
class e2e_fillin : public e2e_expand {
  protected:
    void start_with_ticket() {
        write_options(true);
        reg_write(store_key + L"\\0", L"Caption", L"Ticket");
        reg_write(store_key + L"\\0", L"Text",
                  L"Hello {{input:Name}}, your ticket is closed.{{cursor}} Bye");
        reg_write(store_key + L"\\0", L"Abbreviation", L";tk");
        reg_write(store_key + L"\\0", L"Fields", L"1");
        reg_write(store_key + L"\\1", L"Caption", L"Old");
        reg_write(store_key + L"\\1", L"Text", L"Keep {{input:Name}} as is");
        reg_write(store_key + L"\\1", L"Abbreviation", L";old");
        start_program();
    }
    // Types the template's abbreviation into notepad (`edit`): the fill-in window, titled with
    // the snippet's caption, once it is in front, with notepad still holding what was typed.
    HWND open_ticket_window(HWND edit) {
        type_text(L";tk ");
        HWND fill = find_window(prog.pi.dwProcessId, L"Ticket", 5000);
        if (!fill)
            return fill;
        // In front, and still there a moment later: under load Wine may hand the focus
        // back to notepad once more after the window first came up.
        for (int tries = 0; tries < 3; ++tries) {
            pump_until([fill] { return GetForegroundWindow() == fill; }, 3000);
            pump_until([] { return false; }, 300);
            if (GetForegroundWindow() == fill)
                break;
        }
        // Notepad may still be taking the keys the program has already seen.
        EXPECT_EQ(text_once(edit, L";tk "), L";tk ");
        return fill;
    }
};

// The abbreviation stays typed while the window is open; the name and Enter give the filled
// text, with the caret where the cursor field was, so one more key lands there.
TEST_F(e2e_fillin, the_name_typed_in_the_fill_in_window_and_enter_give_the_filled_text) {
    start_with_ticket();
    HWND edit = notepad_in_front();
    ASSERT_NE(edit, nullptr) << "notepad did not start";
    HWND fill = open_ticket_window(edit);
    ASSERT_NE(fill, nullptr) << "no fill-in window";
    type_text(L"Anna");
    press_chord({VK_RETURN});
    const std::wstring filled = L"Hello Anna, your ticket is closed. Bye ";
    EXPECT_EQ(text_once(edit, filled), filled);
    EXPECT_TRUE(wait_hidden(fill, 2000));
    type_text(L"X");
    const std::wstring typed_after = L"Hello Anna, your ticket is closed.X Bye ";
    EXPECT_EQ(text_once(edit, typed_after), typed_after);
}

// Escape delivers nothing: the abbreviation stays as typed and notepad is in front again.
// A snippet with the option off arrives with its braces, without a window.
TEST_F(e2e_fillin, escape_leaves_the_abbreviation_and_an_old_snippet_keeps_its_braces) {
    start_with_ticket();
    HWND edit = notepad_in_front();
    ASSERT_NE(edit, nullptr) << "notepad did not start";
    HWND fill = open_ticket_window(edit);
    ASSERT_NE(fill, nullptr) << "no fill-in window";
    type_text(L"Bob");
    press_chord({VK_ESCAPE});
    EXPECT_TRUE(wait_hidden(fill, 2000));
    pump_until([] { return false; }, 700);  // a moment for anything that would arrive
    EXPECT_EQ(window_text(edit), L";tk ");
    type_text(L"z");
    EXPECT_EQ(text_once(edit, L";tk z"), L";tk z");
    type_text(L" ;old ");
    const std::wstring old = L";tk z Keep {{input:Name}} as is ";
    EXPECT_EQ(text_once(edit, old), old);
    EXPECT_EQ(find_window(prog.pi.dwProcessId, L"Old", 300), nullptr);
}

}  // namespace

}  // namespace pastrel_driver
