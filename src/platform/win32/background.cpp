#include "platform/win32/win32_platform.h"

namespace pastrel {

void win32_platform::run_in_background(std::function<void()> work, std::function<void()> done) {
    if (work)
        work();
    if (done)
        done();
}

void win32_platform::watch_file(const std::string&) {}

}  // namespace pastrel
