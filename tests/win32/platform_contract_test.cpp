// The clipboard and desktop contract on the Win32 backend, in the test's own process (under
// Wine on this machine); the other program is a small helper exe that copies or reads the
// clipboard and ends, and the editor is the system's Notepad.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../platform_contract.h"
#include "win32/wide.h"
#include "platform/win32/win32_platform.h"

namespace pastrel {

namespace {

// Built at the first call and kept until the process ends, so every win32_backend object works on
// the same platform.
win32_platform& the_platform() {
    static auto plat = std::make_unique<win32_platform>(GetModuleHandleW(nullptr));
    return *plat;
}

// The result keeps its trailing separator: C:\t\a.exe gives C:\t\. Without any separator, npos + 1
// wraps to 0 and the result is empty.
std::wstring exe_dir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

// GetTempPathW ends its path with a backslash, so the name is appended directly. The process id
// keeps runs at the same time apart: process 42 gets pastrel-contract-42-text for `text`.
std::wstring temp_file(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + L"pastrel-contract-" + std::to_wstring(GetCurrentProcessId()) +
           L"-" + name;
}

// Binary mode, so line breaks reach the helper byte for byte. ASSERT_TRUE needs a function that
// returns void.
void write_file(const std::wstring& path, const std::string& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::wstring& path) {
    std::string bytes;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

// The backend handed to platform_contract: the platform under test, and the other program's side
// of the clipboard, played by a helper exe that exchanges text through temporary files.
class win32_backend {
  public:
    ~win32_backend() {
        if (own_)
            DestroyWindow(own_);
        // Files that were never written make DeleteFileW fail, which does no harm here.
        for (const wchar_t* name : {L"text", L"html", L"read"})
            DeleteFileW(temp_file(name).c_str());
    }

    platform& plat() { return the_platform(); }
    void pump() {
        // Waits at most 10 ms for a message, then handles all that are queued. MWMO_INPUTAVAILABLE
        // makes it return also for input that was seen earlier but is still in the queue.
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // The text travels in a file, so its quotes and line breaks need no escaping on the command
    // line.
    void outside_copy(const std::string& text, bool secret) {
        write_file(temp_file(L"text"), text);
        run_helper(L"copy \"" + temp_file(L"text") + L"\"" + (secret ? L" secret" : L""));
    }
    void outside_offer(const std::string& text, const std::string& html) {
        write_file(temp_file(L"text"), text);
        write_file(temp_file(L"html"), html);
        run_helper(L"offer \"" + temp_file(L"text") + L"\" \"" + temp_file(L"html") + L"\"");
    }
    std::optional<std::string> outside_read(clip_format format) {
        std::wstring out = temp_file(L"read");
        DWORD code =
            run_helper(std::wstring(L"read ") + (format == clip_format::text ? L"text" : L"html") +
                       L" \"" + out + L"\"");
        // Also taken when the helper did not start, as run_helper returns 1 then. An empty string,
        // in contrast, means the helper succeeded and its file held nothing.
        if (code != 0)
            return std::nullopt;
        return read_file(out);
    }

    window_handle start_editor() {
        return plat().desk().start_program(plat().sys().text_editor(), show_mode::normal);
    }
    // The editor's text box, with one LF for each of its line breaks.
    std::string editor_text(window_handle w) {
        HWND edit = FindWindowExW(reinterpret_cast<HWND>(w.id), nullptr, L"Edit", nullptr);
        if (!edit)
            return std::string();
        auto n = static_cast<int>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
        // WM_GETTEXTLENGTH leaves out the closing null but the size given to WM_GETTEXT includes
        // it: 5 characters need a buffer of 6. The second result replaces `n`, as the length
        // announced first may be larger than the text copied.
        std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
        n = static_cast<int>(SendMessageW(edit, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                          reinterpret_cast<LPARAM>(&text[0])));
        return lf_line_breaks(from_wide(text.c_str(), static_cast<std::size_t>(n)));
    }
    // Ends the editor's process: Notepad would ask whether to save the typed text.
    void close_window(window_handle w) {
        DWORD pid = 0;
        GetWindowThreadProcessId(reinterpret_cast<HWND>(w.id), &pid);
        // SYNCHRONIZE is needed for the wait below: TerminateProcess returns before the process
        // has really ended.
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        ASSERT_TRUE(process);
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    window_handle own_window() {
        // Kept in `own_` so that the destructor can destroy it.
        own_ = CreateWindowExW(0, L"STATIC", L"Own window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        return window_handle{reinterpret_cast<std::uintptr_t>(own_)};
    }
    std::vector<window_handle> shell_windows() {
        std::vector<window_handle> shell{
            window_handle{reinterpret_cast<std::uintptr_t>(GetDesktopWindow())}};
        // Null when no shell is running, and then the desktop window is the only entry.
        if (HWND h = GetShellWindow())
            shell.push_back(window_handle{reinterpret_cast<std::uintptr_t>(h)});
        return shell;
    }

  private:
    // Runs the helper to its end; this process answers the clipboard's messages meanwhile
    // (the helper's EmptyClipboard asks the owner, which may be this process).
    DWORD run_helper(const std::wstring& args) {
        // CreateProcessW may write into its command line, so this is a modifiable string and not a
        // literal. The quotes keep a path with spaces in one piece.
        std::wstring cmd = L"\"" + exe_dir() + L"pastrel_clipboard_owner.exe\" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi)) {
            ADD_FAILURE() << "the helper did not start";
            return 1;
        }
        CloseHandle(pi.hThread);
        const ULONGLONG deadline = GetTickCount64() + 10000;
        // Only the end of the helper gives WAIT_OBJECT_0. A message gives WAIT_OBJECT_0 + 1 and 10
        // ms without either gives a timeout, and both go on to pump() until the deadline.
        while (GetTickCount64() < deadline &&
               MsgWaitForMultipleObjectsEx(1, &pi.hProcess, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
                   WAIT_OBJECT_0)
            pump();
        // Stays 1 if the exit code cannot be read. A helper still running at the deadline reports
        // STILL_ACTIVE (259), so callers see a failure in both cases.
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        return code;
    }

    HWND own_ = nullptr;
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(win32, platform_contract, win32_backend);

}  // namespace pastrel
