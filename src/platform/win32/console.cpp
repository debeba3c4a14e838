#include "platform/win32/console.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "forms/msgbox.h"
#include "win32/wide.h"

namespace pastrel {

std::vector<std::string> command_line_arguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(from_wide(words[i]));
    LocalFree(words);
    return args;
}

namespace {

// A program of the windows subsystem gets no console of its own. Its standard handles are
// set when its output was redirected; otherwise it borrows the console of the program that
// started it (cmd, PowerShell), once, for both streams.
class output {
  public:
    HANDLE handle(DWORD which) {
        HANDLE h = GetStdHandle(which);
        if (h && h != INVALID_HANDLE_VALUE)
            return h;
        if (!tried_) {
            tried_ = true;
            attached_ = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
            if (attached_)
                console_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       0, nullptr);
        }
        return console_;
    }
    ~output() {
        if (console_ != INVALID_HANDLE_VALUE)
            CloseHandle(console_);
    }

  private:
    bool tried_ = false;
    bool attached_ = false;
    HANDLE console_ = INVALID_HANDLE_VALUE;
};

bool write_bytes(HANDLE h, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(h, text.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// A console takes UTF-16 whatever its code page; anything else, the bytes as they are.
bool write_text(HANDLE h, const std::string& text) {
    if (text.empty())
        return true;
    DWORD mode = 0;
    if (!GetConsoleMode(h, &mode))
        return write_bytes(h, text);
    std::wstring wide = to_wide(text);
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        DWORD written = 0;
        if (!WriteConsoleW(h, wide.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

}  // namespace

bool print_reply(const reply& r) {
    output out;
    bool ok = true;
    // What has nowhere to go, as for a program started from a shortcut, is shown instead.
    std::string shown;
    for (const auto& [text, which] :
         {std::pair<const std::string&, DWORD>{r.out, STD_OUTPUT_HANDLE},
          {r.err, STD_ERROR_HANDLE}}) {
        if (text.empty())
            continue;
        HANDLE h = out.handle(which);
        if (h == INVALID_HANDLE_VALUE)
            shown += text;
        else
            ok = write_text(h, text) && ok;
    }
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    if (!shown.empty())
        MessageBoxW(nullptr, to_wide(shown).c_str(), to_wide(application_title).c_str(),
                    MB_OK | (r.exit_code == exit_done ? MB_ICONINFORMATION : MB_ICONHAND));
    return ok;
}

}  // namespace pastrel
