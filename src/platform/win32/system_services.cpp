#include <windows.h>

#include <commdlg.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "forms/text.h"
#include "platform/win32/dpi.h"
#include "platform/win32/win32_platform.h"
#include "win32/wide.h"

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
void win32_system_services::play_sound(const std::string& path) {
    std::wstring wide = to_wide(path);
    std::vector<char> data;
    bool read = read_wave_file(wide, data);
    // The memory of the sound playing goes only once it has stopped.
    PlaySoundW(nullptr, nullptr, 0);
    p_.sound_.clear();
    if (read) {
        p_.sound_ = std::move(data);
        PlaySoundW(reinterpret_cast<LPCWSTR>(p_.sound_.data()), nullptr,
                   SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
    } else {
        sndPlaySoundW(wide.c_str(), SND_ASYNC | SND_NODEFAULT);
    }
}

void win32_system_services::beep() {
    MessageBeep(MB_OK);
}

std::string win32_system_services::program_dir() {
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(n);
    std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos)
        path.resize(slash);
    return from_wide(path);
}

// %LOCALAPPDATA%\Varnock Inc\Pastrel: the user's own folder, which other users cannot read.
std::string win32_system_services::private_dir() {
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
std::string win32_system_services::text_editor() {
    wchar_t dir[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    return from_wide(dir, n) + "\\notepad.exe";
}

civil_date win32_system_services::today() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return civil_date{t.wYear, t.wMonth, t.wDay, t.wDayOfWeek};
}

civil_moment win32_system_services::now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {{t.wYear, t.wMonth, t.wDay, t.wDayOfWeek}, {t.wHour, t.wMinute, t.wSecond}};
}

namespace {

std::string locale_text(LCTYPE what) {
    wchar_t buf[128] = {};
    int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, buf, 128);
    return n > 1 ? from_wide(buf, static_cast<std::size_t>(n - 1)) : std::string();
}

}  // namespace

// The user's locale numbers the days from Monday; the program's list starts on Sunday.
date_names win32_system_services::names() {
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

bool win32_system_services::acquire_single_instance() {
    // One instance per user session: the mutex lives in the session's Local namespace.
    p_.instance_mutex_.reset(CreateMutexW(nullptr, FALSE, single_instance_name));
    if (!p_.instance_mutex_)
        return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        p_.instance_mutex_.close();
        return false;
    }
    return true;
}

int win32_system_services::run() {
    MSG msg;
    int code = 1;
    p_.start_store_watch();
    try {
        for (;;) {
            BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0)
                code = static_cast<int>(msg.wParam);
            if (got <= 0)
                break;
            p_.dispatch(msg);
        }
    } catch (...) {
        // An error no handler took ends the program; its windows go before its forms.
        p_.close_down();
        throw;
    }
    p_.close_down();
    finish_command_replies();
    return code;
}

void win32_system_services::quit() {
    PostQuitMessage(0);
}

}  // namespace pastrel
