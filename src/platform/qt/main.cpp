#include <cstdlib>

#include "app/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // Typing and the active window need X11: inside a Wayland session the program runs
    // on XWayland unless the user picked a platform plugin himself.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::unique_ptr<pastrel::platform> plat = pastrel::make_platform(argc, argv);
    return pastrel::run_program(*plat);
}
