#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "driver.h"

namespace pastrel_driver {

namespace {

const std::wstring parent_key = L"Software\\Varnock Inc";
const std::wstring program_key = L"Software\\Varnock Inc\\Pastrel";
// About, Settings, Exit, Long Date, Short Date: the entries before the snippets.
constexpr int head_entries = 5;

// The bytes of a clipboard format, empty when the clipboard does not hold it.
std::string clipboard_bytes(const wchar_t* name) {
    UINT format = RegisterClipboardFormatW(name);
    std::string bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    if (HANDLE data = GetClipboardData(format)) {
        if (const void* p = GlobalLock(data)) {
            bytes.assign(static_cast<const char*>(p), GlobalSize(data));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return bytes;
}

// Every format the clipboard offers, in order.
std::vector<UINT> clipboard_formats() {
    std::vector<UINT> formats;
    if (!OpenClipboard(nullptr))
        return formats;
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f))
        formats.push_back(f);
    CloseClipboard();
    return formats;
}

// Notepad's text once it has held `expected` or stopped changing for half a second.
std::wstring settled_text(HWND notepad, const std::wstring& expected) {
    HWND edit = find_child(notepad, L"Edit");
    std::wstring text;
    int still = 0;
    for (int i = 0; i < 1000 && still < 50 && text != expected; ++i) {
        Sleep(10);
        std::wstring now = window_text(edit);
        still = now == text ? still + 1 : 0;
        text = now;
    }
    return text;
}

// With Type It and Paste It on, a long snippet chosen from the popup reaches notepad
// exactly, and the clipboard then holds what it held before, each of its formats and
// nothing of the program's; the monitor, which runs meanwhile, stores nothing of it, and
// still stores the next copy of another program.
TEST(e2e_paste, a_long_snippet_is_pasted_and_the_clipboard_given_back) {
    reg_delete_tree(parent_key);
    std::wstring text;
    for (int i = 1; i <= 40; ++i)
        text += L"Line " + std::to_wstring(i) + L"\t\"Gr\u00fc\u00dfe\" \u20ac \u2713 " +
                std::wstring(20, L'x') + L"\r\n";
    text += L"-- end";
    reg_write(program_key, L"Number", L"0");
    for (const auto& [name, value] :
         std::vector<std::pair<std::wstring, std::wstring>>{{L"chk_wav", L"0"},
                                                            {L"mon", L"1"},
                                                            {L"ldate", L"0"},
                                                            {L"sdate", L"0"},
                                                            {L"chk_typeit", L"1"},
                                                            {L"chk_paste", L"1"},
                                                            {L"paste_min", L"100"}})
        reg_write(program_key, name, value);
    reg_write(program_key + L"\\0", L"Caption", L"Long answer");
    reg_write(program_key + L"\\0", L"Text", text);

    const std::wstring old_text = L"What the user had copied \u2713";
    const std::vector<BYTE> html = {'<', 'b', '>', 'o', 'l', 'd', '<', '/', 'b', '>'};
    set_clipboard_text(old_text, L"HTML Format", html);
    const std::vector<UINT> formats_before = clipboard_formats();

    running prog = start(program_path());
    ASSERT_TRUE(prog);
    HWND tray = tray_window(prog.pi.dwProcessId, 10000);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(wait_icon(tray, 10000));
    running editor = start(L"C:\\windows\\notepad.exe");
    HWND notepad = wait_notepad(10000);
    ASSERT_NE(notepad, nullptr);
    bring_to_front(notepad);
    Sleep(200);

    post_tray(tray, WM_LBUTTONDOWN);
    HWND popup = wait_popup(5000);
    ASSERT_NE(popup, nullptr);
    choose_in_popup(popup, head_entries + 1);
    std::wstring got = settled_text(notepad, text);
    // The clipboard comes back right after the paste; a moment more for the monitor.
    std::wstring after;
    for (int i = 0; i < 200 && (after = clipboard_text()) != old_text; ++i)
        Sleep(10);
    Sleep(300);
    std::string html_after = clipboard_bytes(L"HTML Format");
    std::vector<UINT> formats_after = clipboard_formats();
    bool marked = clipboard_has_format(L"Varnock.Pastrel.Delivery");
    std::wstring number = reg_read(program_key, L"Number");
    std::wstring captured = reg_read(program_key + L"\\1", L"Caption");
    // The monitor still runs: the text another program copies next is stored.
    const std::wstring copied_next = L"Copied after the paste";
    set_clipboard_text(copied_next);
    std::wstring taken;
    for (int i = 0; i < 500 && (taken = reg_read(program_key + L"\\1", L"Caption")) != copied_next;
         ++i)
        Sleep(10);
    end_process_of(notepad);
    close(editor);
    stop(prog);
    reg_delete_tree(parent_key);

    EXPECT_EQ(got, text);
    EXPECT_EQ(after, old_text);
    EXPECT_EQ(html_after, std::string(html.begin(), html.end()));
    EXPECT_FALSE(marked) << "the program's own mark was left on the user's clipboard";
    EXPECT_EQ(formats_after, formats_before);
    EXPECT_EQ(number, L"0");
    EXPECT_EQ(captured, L"");
    EXPECT_EQ(taken, copied_next) << "the monitor stored no outside copy after the paste";
}

}  // namespace

}  // namespace pastrel_driver
