#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "command/local_command.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "roles/platform.h"
#include "platform/qt/command_channel.h"
#include "platform/qt/paths.h"

namespace {

// The toolkit's own options, which Qt takes out of the command line itself (a session
// manager restarts the program with -session, for one); the first group takes a value.
const char* const toolkit_options_with_value[] = {"-platform",      "-platformpluginpath",
                                                  "-platformtheme", "-plugin",
                                                  "-qmljsdebugger", "-qwindowgeometry",
                                                  "-qwindowicon",   "-qwindowtitle",
                                                  "-session",       "-style",
                                                  "-stylesheet",    "-display",
                                                  "-geometry",      "-title",
                                                  "-name",          "-visual"};
const char* const toolkit_flags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};

bool listed(const std::string& word, const char* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (word == names[i])
            return true;
    }
    return false;
}

// The arguments that are the program's, without Qt's.
std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--") {
            args.insert(args.end(), argv + i, argv + argc);
            break;
        }
        if (listed(word, toolkit_options_with_value, std::size(toolkit_options_with_value))) {
            ++i;
            continue;
        }
        if (!listed(word, toolkit_flags, std::size(toolkit_flags)))
            args.push_back(word);
    }
    return args;
}

bool write_all(std::FILE* f, const std::string& text) {
    if (text.empty())
        return true;
    return std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
}

bool print_reply(const pastrel::reply& r) {
    bool out = write_all(stdout, r.out);
    if (!out)
        write_all(stderr, std::string("pastrel: the output could not be written: ") +
                              std::strerror(errno) + "\n");
    return write_all(stderr, r.err) && out;
}

// The store for the commands that read it: a user who has never started the program has
// none, and a read makes none.
std::unique_ptr<pastrel::store_backend> open_store_for_reading() {
    std::string path = pastrel::store_path();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return pastrel::make_empty_store();
    return pastrel::make_sqlite_store(path);
}

bool read_standard_input(std::string& text, std::size_t limit) {
    text.clear();
    char buffer[65536];
    while (text.size() <= limit) {
        ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

std::string absolute_path(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char here[4096];
    if (!::getcwd(here, sizeof here))
        return path;
    return std::string(here) + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
    // A command is answered before anything needs the display.
    pastrel::running_program running{pastrel::ask_running_program,
                                     pastrel::start_program_in_background, read_standard_input,
                                     absolute_path};
    if (std::optional<int> code = pastrel::answer_command_line(
            program_arguments(argc, argv), open_store_for_reading, print_reply, &running))
        return *code;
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
