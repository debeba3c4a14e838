#include <windows.h>

#include <commdlg.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "forms/text.h"
#include "platform/win32/dpi.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

namespace {

// Larger files are left to the system to read as it plays them.
constexpr LONGLONG sound_read_limit = 64LL << 20;

// The whole of a RIFF WAVE file, read through the wide-character file calls; false when
// the path names no such file.
bool read_wave_file(const std::wstring& path, std::vector<char>& data) {
    unique_handle f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f)
        return false;
    LARGE_INTEGER size{};
    bool ok =
        GetFileSizeEx(f.get(), &size) && size.QuadPart >= 12 && size.QuadPart <= sound_read_limit;
    if (ok) {
        data.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD got = 0;
        ok = ReadFile(f.get(), data.data(), static_cast<DWORD>(data.size()), &got, nullptr) &&
             got == data.size() && std::memcmp(data.data(), "RIFF", 4) == 0 &&
             std::memcmp(data.data() + 8, "WAVE", 4) == 0;
    }
    return ok;
}

}  // namespace

// Asynchronous, and silent (no default sound) when the file cannot be played. A new sound
// stops the one playing; nothing else does. The file is read here and played from memory,
// so its name may hold any character: the system's own file reading for sounds goes
// through the ANSI code page on some systems (Wine), where such a name plays nothing. A
// path that is no wave file the program can read (a sound alias, a name found on the search
// path, a very large file) is handed to the system as it is written.
void win32_platform::play_sound(const std::string& path) {
    std::wstring wide = to_wide(path);
    std::vector<char> data;
    bool read = read_wave_file(wide, data);
    // The memory of the sound playing goes only once it has stopped.
    PlaySoundW(nullptr, nullptr, 0);
    sound_.clear();
    if (read) {
        sound_ = std::move(data);
        PlaySoundW(reinterpret_cast<LPCWSTR>(sound_.data()), nullptr,
                   SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
    } else {
        sndPlaySoundW(wide.c_str(), SND_ASYNC | SND_NODEFAULT);
    }
}

void win32_platform::beep() {
    MessageBeep(MB_OK);
}

// The system takes the file types as pairs of a description and its patterns (split by
// ";"), each ended by a NUL, and the list by one more.
namespace {

// The dialog's type list: each description and its patterns, every part ended by a NUL.
std::wstring filter_pairs(const std::vector<file_filter>& filters) {
    std::wstring pairs;
    for (const file_filter& f : filters) {
        pairs += to_wide(f.description);
        pairs.push_back(L'\0');
        for (std::size_t i = 0; i < f.patterns.size(); ++i) {
            if (i != 0)
                pairs.push_back(L';');
            pairs += to_wide(f.patterns[i]);
        }
        pairs.push_back(L'\0');
    }
    pairs.push_back(L'\0');
    return pairs;
}

}  // namespace

std::string win32_platform::file_dialog(const std::vector<file_filter>& filters,
                                        const std::string& title,
                                        const std::string* save_name) {
    std::wstring pairs = filter_pairs(filters);
    std::wstring file(32768, L'\0');
    if (save_name) {
        std::wstring name = to_wide(*save_name);
        file.replace(0, std::min(name.size(), file.size() - 1), name.substr(0, file.size() - 1));
    }
    std::wstring wtitle = to_wide(title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = active_owner();
    ofn.lpstrFilter = filters.empty() ? nullptr : pairs.c_str();
    ofn.lpstrFile = &file[0];
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = wtitle.empty() ? nullptr : wtitle.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    bool chosen;
    std::wstring ext;
    if (save_name) {
        ofn.Flags |= OFN_OVERWRITEPROMPT;
        // The first type's extension goes on a name typed without one.
        if (!filters.empty() && !filters[0].patterns.empty() &&
            filters[0].patterns[0].rfind("*.", 0) == 0)
            ext = to_wide(filters[0].patterns[0].substr(2));
        ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
        chosen = GetSaveFileNameW(&ofn) != 0;
    } else {
        ofn.Flags |= OFN_FILEMUSTEXIST;
        chosen = GetOpenFileNameW(&ofn) != 0;
    }
    if (!chosen)
        return std::string();
    return from_wide(file.c_str(), wcslen(file.c_str()));
}

std::string win32_platform::open_file_dialog(const std::vector<file_filter>& filters,
                                             const std::string& title) {
    return file_dialog(filters, title, nullptr);
}

std::string win32_platform::save_file_dialog(const std::vector<file_filter>& filters,
                                             const std::string& title,
                                             const std::string& file_name) {
    return file_dialog(filters, title, &file_name);
}

std::string win32_platform::program_dir() {
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(n);
    std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        path.resize(slash);
    return from_wide(path);
}

// %LOCALAPPDATA%\Varnock Inc\Pastrel: the user's own folder, which other users cannot read.
std::string win32_platform::private_dir() {
    wchar_t base[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, base)))
        return std::string();
    std::wstring dir = std::wstring(base) + L"\\Varnock Inc";
    CreateDirectoryW(dir.c_str(), nullptr);
    dir += L"\\Pastrel";
    CreateDirectoryW(dir.c_str(), nullptr);
    return from_wide(dir);
}

// Notepad in the Windows folder.
std::string win32_platform::text_editor() {
    wchar_t dir[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    return from_wide(dir, n) + "\\notepad.exe";
}

namespace {

struct window_search {
    DWORD process = 0;
    HWND found = nullptr;
};

BOOL CALLBACK find_main_window(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<window_search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == search->process && IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// The started program's main window is the first visible unowned top-level window of its
// process. The
// wait runs the program's messages meanwhile, so the tray icon and the windows keep
// answering; the end of the program (a quit met on the way) ends the wait, unanswered.
window_handle win32_platform::start_program(const std::string& path, show_mode mode) {
    std::wstring cmd = L"\"" + to_wide(path) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow =
        static_cast<WORD>(mode == show_mode::maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return window_handle{};
    CloseHandle(pi.hThread);
    unique_handle process(pi.hProcess);

    window_search search;
    search.process = pi.dwProcessId;
    const ULONGLONG deadline = GetTickCount64() + start_wait_ms;
    bool ended = false;
    for (;;) {
        EnumWindows(find_main_window, reinterpret_cast<LPARAM>(&search));
        if (search.found || ended || GetTickCount64() >= deadline)
            break;
        // The window is looked for again every 20 ms, or as soon as the process ends.
        DWORD woke =
            MsgWaitForMultipleObjectsEx(1, &pi.hProcess, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0)
            ended = true;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return window_handle{};
            }
            dispatch(msg);
        }
    }
    return window_handle{reinterpret_cast<std::uintptr_t>(search.found)};
}

screen_metrics win32_platform::screen() {
    UINT dpi = dpi_for_system();
    screen_metrics m;
    m.width_twips = px_to_twips(GetSystemMetrics(SM_CXSCREEN), dpi);
    m.height_twips = px_to_twips(GetSystemMetrics(SM_CYSCREEN), dpi);
    m.twips_per_pixel_x = MulDiv(1, 1440, static_cast<int>(dpi));
    m.twips_per_pixel_y = m.twips_per_pixel_x;
    return m;
}

civil_date win32_platform::today() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return civil_date{t.wYear, t.wMonth, t.wDay, t.wDayOfWeek};
}

namespace {

std::string locale_text(LCTYPE what) {
    wchar_t buf[128] = {};
    int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, buf, 128);
    return n > 1 ? from_wide(buf, static_cast<std::size_t>(n - 1)) : std::string();
}

}  // namespace

// The user's locale numbers the days from Monday; the program's list starts on Sunday.
date_names win32_platform::names() {
    date_names n = english_date_names();
    const LCTYPE days[7] = {LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2, LOCALE_SDAYNAME3,
                            LOCALE_SDAYNAME4, LOCALE_SDAYNAME5, LOCALE_SDAYNAME6};
    for (int i = 0; i < 7; ++i) {
        std::string s = locale_text(days[i]);
        if (!s.empty())
            n.weekdays[static_cast<std::size_t>(i)] = s;
    }
    for (int i = 0; i < 12; ++i) {
        std::string month = locale_text(static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + i));
        if (!month.empty())
            n.months[static_cast<std::size_t>(i)] = month;
        std::string abbrev = locale_text(static_cast<LCTYPE>(LOCALE_SABBREVMONTHNAME1 + i));
        if (!abbrev.empty())
            n.short_months[static_cast<std::size_t>(i)] = abbrev;
    }
    return n;
}

}  // namespace pastrel
