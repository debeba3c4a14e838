#include <windows.h>

#include <cstdlib>

#include "app/startup.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "platform/platform.h"
#include "platform/win32/wide.h"

// The Windows program: the core's start-up on the Win32 desktop.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    (void)instance;
    (void)previous;
    (void)command_line;
    (void)show;
    try {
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
