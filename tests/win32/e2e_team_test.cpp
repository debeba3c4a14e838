#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver.h"

namespace pastrel_driver {

namespace {

const std::wstring parent_key = L"Software\\Varnock Inc";
const std::wstring program_key = L"Software\\Varnock Inc\\Pastrel";
// About, Settings, Exit, Long Date, Short Date, then the one own snippet.
constexpr int own_entry = 6;

BOOL CALLBACK find_tooltip(HWND w, LPARAM found) {
    wchar_t name[64] = L"";
    GetClassNameW(w, name, 64);
    if (IsWindowVisible(w) && lstrcmpiW(name, L"tooltips_class32") == 0) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

// A balloon at a tray icon is a visible tooltip window of the shell's, in whatever process
// shows it; true once one is on the screen within `ms`.
bool wait_balloon(DWORD ms) {
    DWORD until = GetTickCount() + ms;
    for (;;) {
        bool seen = false;
        EnumWindows(find_tooltip, reinterpret_cast<LPARAM>(&seen));
        if (seen || static_cast<int>(until - GetTickCount()) <= 0)
            return seen;
        Sleep(50);
    }
}

// The real program with one snippet of its own and a team file in a folder of the test's.
class e2e_team : public ::testing::Test {
  protected:
    void SetUp() override {
        reg_delete_tree(parent_key);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"pastrel-team-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        team = folder + L"\\team.json";
    }
    void TearDown() override {
        stop(prog);
        reg_delete_tree(parent_key);
        DeleteFileW(team.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    // The file with snippets of these captions, each with the caption's text in lower case
    // as its text.
    void write_team(const std::vector<std::string>& captions) {
        std::string json = R"({"format": "pastrel-snippets", "version": 1, "snippets": [)";
        for (std::size_t i = 0; i < captions.size(); ++i)
            json += (i ? ", " : "") + std::string(R"({"caption": ")") + captions[i] +
                    R"(", "text": "text of )" + captions[i] + "\"}";
        json += "]}\n";
        FILE* f = _wfopen(team.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(json.data(), 1, json.size(), f), json.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    void start_program() {
        for (const auto& [name, value] : std::vector<std::pair<std::wstring, std::wstring>>{
                 {L"Number", L"0"},
                 {L"chk_wav", L"0"},
                 {L"wavfile", L"c:\\windows\\ding.wav"},
                 {L"mon", L"0"},
                 {L"ldate", L"0"},
                 {L"sdate", L"0"},
                 {L"team_file", team}})
            reg_write(program_key, name, value);
        reg_write(program_key + L"\\0", L"Caption", L"Own");
        reg_write(program_key + L"\\0", L"Text", L"own text");
        prog = start(program_path());
        ASSERT_TRUE(prog);
        tray = tray_window(prog.pi.dwProcessId, 10000);
        ASSERT_NE(tray, nullptr) << "no tray window";
        ASSERT_TRUE(wait_icon(tray, 10000)) << "no tray icon";
    }
    // Opens the popup, chooses entry `entry` (the separators are passed over) and returns
    // what reached the clipboard.
    std::wstring choose(int entry) {
        set_clipboard_text(L"something else");
        post_tray(tray, WM_LBUTTONDOWN);
        HWND popup = wait_popup(5000);
        if (!popup)
            return L"<no popup>";
        choose_in_popup(popup, entry);
        if (!wait_hidden(popup, 5000))
            return L"<the popup stayed open>";
        std::wstring got;
        for (int i = 0; i < 200 && (got = clipboard_text()) == L"something else"; ++i)
            Sleep(10);
        return got;
    }

    std::wstring folder;
    std::wstring team;
    running prog;
    HWND tray = nullptr;
};

// A file rewritten in place many times a second, half and whole by turns: nothing is told,
// and the menu opens and delivers all the while.
TEST_F(e2e_team, a_file_being_rewritten_gives_no_message_and_the_menu_keeps_working) {
    write_team({"Hours", "Returns"});
    start_program();
    EXPECT_EQ(choose(own_entry), L"own text");  // read at the latest while this one is open
    EXPECT_EQ(choose(own_entry + 2), L"text of Returns");
    DWORD until = GetTickCount() + 4000;
    int rewrites = 0;
    while (GetTickCount() < until) {
        for (int i = 0; i < 10; ++i, ++rewrites) {
            FILE* f = _wfopen(team.c_str(), L"wb");
            ASSERT_NE(f, nullptr);
            std::fputs(i % 2 ? "{\"format\": \"pastrel-snip" : "", f);
            std::fclose(f);
            if (i % 2)
                write_team({"Hours", "Returns", "Holidays"});
            Sleep(20);
        }
        EXPECT_EQ(choose(own_entry), L"own text");
    }
    EXPECT_GT(rewrites, 40);
    Sleep(2500);
    EXPECT_EQ(find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 0), nullptr)
        << "a message box while the file was being written";
    EXPECT_FALSE(wait_balloon(0)) << "a balloon while the file was being written";
    EXPECT_EQ(choose(own_entry + 3), L"text of Holidays");
}

TEST_F(e2e_team, team_snippets_follow_the_own_one_and_an_edit_shows_on_the_next_popup) {
    write_team({"Hours", "Returns"});
    start_program();
    // The first reading of the small file, in the background, is done while the first
    // popup is open at the latest.
    EXPECT_EQ(choose(own_entry), L"own text");
    EXPECT_EQ(choose(own_entry + 2), L"text of Returns");

    write_team({"Hours", "Returns", "Holidays"});
    // The folder's change notification and the moment the file must stay as it is, not a
    // reading at a popup.
    Sleep(2500);
    EXPECT_EQ(choose(own_entry + 3), L"text of Holidays");
    EXPECT_EQ(find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 0), nullptr)
        << "a message while the file was fine";

    // Gone: one balloon at the icon, no box, and the menu goes on with the copy last read.
    ASSERT_TRUE(DeleteFileW(team.c_str()));
    EXPECT_TRUE(wait_balloon(8000)) << "the missing file was not told";
    EXPECT_EQ(find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 500), nullptr)
        << "a message box for the missing file";
    EXPECT_EQ(choose(own_entry + 3), L"text of Holidays");
    EXPECT_EQ(choose(own_entry), L"own text");
    EXPECT_EQ(find_window(prog.pi.dwProcessId, L"Varnock Pastrel", 500), nullptr)
        << "a message box at a popup";
    EXPECT_EQ(wait_exit(prog, 0), -1) << "the program ended";
}

}  // namespace

}  // namespace pastrel_driver
