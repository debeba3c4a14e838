#include "platform/headless/headless_platform.h"

#include <filesystem>

namespace pastrel {

headless_platform::headless_platform(std::unique_ptr<store_backend> store)
    : store_(std::move(store)) {}

headless_platform::~headless_platform() {
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

// A copy replaces everything the clipboard held, and is reported as the real clipboards
// report another program's copy.
void headless_platform::set_clipboard(std::optional<std::string> text, bool secret) {
    clipboard_ = std::move(text);
    clipboard_formats.clear();
    clipboard_left_out.clear();
    clipboard_secret_ = secret;
    clipboard_own_ = false;
    ++clipboard_generation_;
    // Through clip(), so that a test's own clipboard role hears it too.
    pastrel::clipboard& c = clip();
    if (c.on_changed)
        c.on_changed();
}

int headless_platform::run_posted() {
    int n = 0;
    while (!posted.empty()) {
        std::function<void()> f = std::move(posted.front());
        posted.pop_front();
        if (f)
            f();
        ++n;
    }
    return n;
}

int headless_platform::finish_background() {
    int n = 0;
    while (!background.empty()) {
        auto job = std::move(background.front());
        background.pop_front();
        if (job.first)
            job.first();
        if (job.second)
            job.second();
        ++n;
    }
    return n;
}

}  // namespace pastrel
