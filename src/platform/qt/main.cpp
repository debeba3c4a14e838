#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "roles/platform.h"

int main(int argc, char** argv) {
    // Typing and the active window need X11: inside a Wayland session the program runs
    // on XWayland unless the user picked a platform plugin himself.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::unique_ptr<pastrel::platform> plat = pastrel::make_platform(argc, argv);
    // An error that no handler took, from the start-up or from any handler the event loop
    // ran, ends the program with the run time's message.
    std::string message;
    try {
        return pastrel::run_program(*plat);
    } catch (const pastrel::run_error& e) {
        message = "Run-time error '" + std::to_string(e.number()) + "':\n\n" + e.description();
    } catch (const std::exception& e) {
        message = e.what();
    }
    pastrel::msg_box(plat->ui(), message, pastrel::mb_critical, pastrel::application_title);
    return 1;
}
