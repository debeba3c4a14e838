#include <windows.h>

#include <cstdlib>

#include "app/startup.h"
#include "command/local_command.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "roles/platform.h"
#include "platform/win32/command_channel.h"
#include "platform/win32/console.h"
#include "win32/wide.h"

// What the run time calls when an exception is not caught. Its own version writes the
// exception's demangled type to stderr, which a windowed program does not have, and brings the
// whole demangler into the exe (some 45 KB); this one ends the program the same way, by abort.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx

namespace {

bool read_standard_input(std::string& text, std::size_t limit) {
    text.clear();
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (!in || in == INVALID_HANDLE_VALUE)
        return false;
    char buffer[65536];
    while (text.size() <= limit) {
        DWORD n = 0;
        if (!ReadFile(in, buffer, sizeof buffer, &n, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE;
        if (n == 0)
            break;
        text.append(buffer, n);
    }
    return true;
}

std::string absolute_path(const std::string& path) {
    std::wstring wide = pastrel::to_wide(path);
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return path;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
    if (n == 0 || n >= full.size())
        return path;
    full.resize(n);
    return pastrel::from_wide(full);
}

}  // namespace

// The Windows program: the core's start-up on the Win32 desktop.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    (void)instance;
    (void)previous;
    (void)command_line;
    (void)show;
    try {
        // A command is answered before any window or tray icon is made.
        pastrel::running_program running{pastrel::ask_running_program,
                                         pastrel::start_program_in_background,
                                         read_standard_input, absolute_path};
        if (std::optional<int> code = pastrel::answer_command_line(
                pastrel::command_line_arguments(),
                [] { return pastrel::make_registry_store(""); }, pastrel::print_reply,
                &running))
            return *code;
        auto plat = pastrel::make_platform(__argc, __argv);
        return pastrel::run_program(*plat);
    } catch (const pastrel::run_error& e) {
        // An error no handler took ends the program with the run time's message.
        std::string text =
            "Run-time error '" + std::to_string(e.number()) + "':\n\n" + e.description();
        MessageBoxW(nullptr, pastrel::to_wide(text).c_str(),
                    pastrel::to_wide(pastrel::application_title).c_str(), MB_OK | MB_ICONHAND);
        return 1;
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, pastrel::to_wide(e.what()).c_str(),
                    pastrel::to_wide(pastrel::application_title).c_str(), MB_OK | MB_ICONHAND);
        return 1;
    }
}
