// The keyboard watcher of the Win32 backend, in the test's own process (under Wine on this
// machine): keys sent with SendInput as another program sends them come back through
// on_typed as the characters they write, or by name for the keys that write none.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../raw_keys.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

namespace {

// One platform serves all the tests here, so a watch or callback left on by one test would reach
// the next; TearDown takes both away.
win32_platform& the_platform() {
    static auto plat = std::make_unique<win32_platform>(GetModuleHandleW(nullptr));
    return *plat;
}

using k = raw_key::type;

const raw_key lost = key(k::unread);

INPUT vk_event(WORD vk, bool up, ULONG_PTR extra = 0) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (vk == VK_LEFT || vk == VK_HOME || vk == VK_END || vk == VK_DELETE || vk == VK_NEXT)
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    in.ki.dwExtraInfo = extra;
    return in;
}

// A press and release of each key; a chord holds the first keys while the last is pressed.
std::vector<INPUT> presses(const std::vector<WORD>& keys, ULONG_PTR extra = 0) {
    std::vector<INPUT> out;
    for (WORD vk : keys) {
        out.push_back(vk_event(vk, false, extra));
        out.push_back(vk_event(vk, true, extra));
    }
    return out;
}

std::vector<INPUT> chord(const std::vector<WORD>& keys) {
    std::vector<INPUT> out;
    for (WORD vk : keys)
        out.push_back(vk_event(vk, false));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        out.push_back(vk_event(*it, true));
    return out;
}

// Sends UTF-16 units with no virtual key, so the result does not depend on the keyboard layout.
// U+1F600 is two units and makes four events: down and up for each half.
std::vector<INPUT> units(const std::wstring& text) {
    std::vector<INPUT> out;
    for (wchar_t c : text) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wScan = static_cast<WORD>(c);
        in.ki.dwFlags = KEYEVENTF_UNICODE;
        out.push_back(in);
        in.ki.dwFlags |= KEYEVENTF_KEYUP;
        out.push_back(in);
    }
    return out;
}

// Joins in order; the left side is taken by value and becomes the result, so neither operand of
// the caller changes.
std::vector<INPUT> operator+(std::vector<INPUT> a, const std::vector<INPUT>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class win32_watch : public ::testing::Test {
  protected:
    void SetUp() override {
        the_platform().keyboard().on_typed = [this](const raw_key& r) { seen.push_back(r); };
        ASSERT_TRUE(the_platform().keyboard().watch(true));
    }
    void TearDown() override {
        the_platform().keyboard().watch(false);
        the_platform().keyboard().on_typed = nullptr;
    }

    // Sends the events between two '#' sent as themselves, and runs the program's messages
    // until the second '#' has come back; what came between them. (A window that came to
    // the front since the last key is told before the first '#'.)
    std::vector<raw_key> send(std::vector<INPUT> events) {
        seen.clear();
        events = units(L"#") + events + units(L"#");
        SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
        auto marks = [this] { return std::count(seen.begin(), seen.end(), ch(U'#')); };
        DWORD start = GetTickCount();
        while (marks() < 2) {
            if (GetTickCount() - start > 5000)
                return {lost, lost, lost};  // the marks never came
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                the_platform().dispatch(msg);
        }
        auto first = std::find(seen.begin(), seen.end(), ch(U'#'));
        return std::vector<raw_key>(first + 1, seen.end() - 1);
    }

    std::vector<raw_key> seen;
};

TEST_F(win32_watch, keys_come_back_as_the_characters_they_write_or_by_name) {
    struct case_t {
        const char* what;
        std::vector<INPUT> events;
        std::vector<raw_key> expected;
    };
    const raw_key shift = key(k::modifier, "s");
    const std::vector<case_t> cases = {
        {"characters sent as themselves",
         units(L";sig \u00e4\u20ac\U0001F600"),
         {ch(U';'), ch(U's'), ch(U'i'), ch(U'g'), ch(U' '), ch(U'\u00e4'), ch(U'\u20ac'),
          ch(U'\U0001F600')}},
        {"letters and the layout's punctuation",
         presses({VK_OEM_1, 'S', 'I', 'G', VK_SPACE}),
         {ch(U';'), ch(U's'), ch(U'i'), ch(U'g'), ch(U' ')}},
        {"Shift",
         chord({VK_LSHIFT, 'A'}) + chord({VK_RSHIFT, '1'}) + presses({'B'}),
         {shift, ch(U'A', "s"), shift, ch(U'!', "s"), ch(U'b')}},
        {"Enter, Tab and Backspace",
         presses({VK_RETURN, VK_TAB, VK_BACK}),
         {key(k::enter), key(k::tab), key(k::backspace)}},
        {"keys that move the caret and other keys that type nothing",
         presses({VK_LEFT, VK_HOME, VK_END, VK_NEXT, VK_DELETE, VK_ESCAPE, VK_F2}),
         {key(k::left), key(k::home), key(k::end), key(k::page_down), key(k::delete_key),
          key(k::escape), fkey(2)}},
        {"chords with Ctrl, Alt or Win",
         chord({VK_LCONTROL, 'C'}) + chord({VK_LMENU, 'F'}) + chord({VK_LWIN, 'E'}) +
             chord({VK_LSHIFT, VK_TAB}),
         {key(k::modifier, "c"), ch(U'c', "c"), key(k::modifier, "a"), ch(U'f', "a"),
          key(k::modifier, "w"), ch(U'e', "w"), shift, key(k::tab, "s")}},
        {"Ctrl and Alt together on a key that types nothing",
         chord({VK_LCONTROL, VK_LMENU, VK_RETURN}) + chord({VK_LCONTROL, VK_LMENU, VK_BACK}),
         {key(k::modifier, "c"), key(k::modifier, "ca"), key(k::enter, "ca"), key(k::modifier, "c"),
          key(k::modifier, "ca"), key(k::backspace, "ca")}},
        {"line breaks, tabs and backspaces sent as characters",
         units(L"a\rb\tc\b"),
         {ch(U'a'), ch(U'\r'), ch(U'b'), ch(U'\t'), ch(U'c'), ch(U'\b')}},
        {"Caps Lock held down switches once",
         std::vector<INPUT>{vk_event(VK_CAPITAL, false), vk_event(VK_CAPITAL, false),
                            vk_event(VK_CAPITAL, true)} +
             presses({'A'}) + presses({VK_CAPITAL}) + presses({'A'}),
         {key(k::modifier), key(k::modifier), ch(U'A'), key(k::modifier), ch(U'a')}},
        {"a burst of 100 characters sent at once", units(std::wstring(100, L'x')),
         std::vector<raw_key>(100, ch(U'x'))},
        {"the program's own typing",
         presses({'X', VK_BACK}, own_input_mark) + presses({'Y'}),
         {ch(U'y')}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.events), c.expected);
    }
}

TEST_F(win32_watch, a_mouse_button_going_down_is_told) {
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    std::vector<INPUT> events = units(L"a");
    events.push_back(click[0]);
    events.push_back(click[1]);
    events = events + units(L"b");
    // The click may bring another window to the front, which is told as well.
    std::vector<raw_key> got = send(events);
    got.erase(std::remove(got.begin(), got.end(), key(k::front_changed)), got.end());
    EXPECT_EQ(got, (std::vector<raw_key>{ch(U'a'), key(k::click), ch(U'b')}));
}

TEST_F(win32_watch, switched_off_it_holds_no_hook_and_reports_nothing) {
    EXPECT_TRUE(the_platform().keyboard_watched());
    ASSERT_TRUE(the_platform().keyboard().watch(false));
    EXPECT_FALSE(the_platform().keyboard_watched());
    std::vector<INPUT> unseen = units(L"zz");
    SendInput(static_cast<UINT>(unseen.size()), unseen.data(), sizeof(INPUT));
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        the_platform().dispatch(msg);
    ASSERT_TRUE(the_platform().keyboard().watch(true));
    EXPECT_TRUE(the_platform().keyboard_watched());
    EXPECT_EQ(send(units(L"q")), std::vector<raw_key>{ch(U'q')});
}

// A password box is told from an ordinary edit box by its style.
TEST_F(win32_watch, a_focused_password_box_is_seen_as_one) {
    HWND top = CreateWindowExW(0, L"Static", L"watch test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                               10, 300, 120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(top, nullptr);
    HWND plain = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 5, 5, 200, 24, top,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND secret = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 5, 40, 200,
                                  24, top, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(top);
    for (int i = 0; i < 200 && GetForegroundWindow() != top; ++i)
        Sleep(10);
    ASSERT_EQ(GetForegroundWindow(), top);
    SetFocus(plain);
    EXPECT_FALSE(the_platform().keyboard().focus_is_password());
    SetFocus(secret);
    EXPECT_TRUE(the_platform().keyboard().focus_is_password());
    EXPECT_EQ(the_platform().keyboard().program_names({reinterpret_cast<std::uintptr_t>(top)}),
              std::vector<std::string>{"pastrel_watch_tests"});
    EXPECT_TRUE(the_platform().keyboard().program_names({}).empty());
    DestroyWindow(top);
}

}  // namespace

}  // namespace pastrel
