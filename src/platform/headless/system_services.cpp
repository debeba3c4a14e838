#include <filesystem>
#include <random>

#include "platform/headless/headless_platform.h"

namespace pastrel {

namespace {

// A fresh folder of its own under the temporary folder, or an empty path when none can be
// made there (no temporary folder, or one the user cannot write to).
std::string make_private_dir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        return std::string();
    std::random_device rd;
    // A name another process took is tried again with a new one; any other failure is final.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto dir = base / ("pastrel-headless-" + std::to_string(rd()));
        if (std::filesystem::create_directory(dir, ec))
            return dir.string();
        if (ec && ec != std::errc::file_exists)
            break;
    }
    return std::string();
}

}  // namespace

bool headless_system_services::acquire_single_instance() {
    p_.single_instance_checked = true;
    return !p_.other_instance_running;
}

std::string headless_system_services::program_dir() {
    if (p_.dir_.empty())
        p_.dir_ = make_private_dir();
    return p_.dir_;
}

std::string headless_system_services::private_dir() {
    if (!p_.private_folder.empty())
        return p_.private_folder;
    return program_dir();
}

std::string headless_system_services::text_editor() {
    return "notepad";
}

civil_date headless_system_services::today() {
    return p_.date;
}

civil_moment headless_system_services::now() {
    return {p_.date, p_.time};
}

date_names headless_system_services::names() {
    return p_.locale_names;
}

void headless_system_services::play_sound(const std::string& path) {
    p_.sounds.push_back(path);
}

void headless_system_services::beep() {
    ++p_.beeps;
}

void headless_system_services::run_in_background(std::function<void()> work,
                                                 std::function<void()> done) {
    p_.background.emplace_back(std::move(work), std::move(done));
}

void headless_system_services::run_later(std::function<void()> f, int) {
    p_.posted.push_back(std::move(f));
}

void headless_system_services::watch_file(const std::string& path) {
    p_.watched_file = path;
}

int headless_system_services::run() {
    return 0;
}

void headless_system_services::quit() {
    p_.quit_called = true;
}

}  // namespace pastrel
