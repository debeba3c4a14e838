#pragma once

#include <string>
#include <vector>

namespace pastrel {

// What the program was asked to do on its command line.
enum class command_kind {
    start,  // no command: the tray program itself
    help,
    version,
    picker,
    menu,
    settings,
    deliver,
    list,
    add,
    export_file,
    import_file,
    quit,
};

// One command as given: only the fields its kind uses are set, the others stay empty.
struct command {
    command_kind kind = command_kind::start;
    std::string name;  // deliver: a caption or an abbreviation; add: the new snippet's caption
    std::string text;  // add: the snippet's text, given with --text or read from standard input
    bool text_given = false;  // add: --text was given (otherwise the text comes from input)
    std::string file;         // export, import
    bool json = false;        // list: as a snippet file rather than one line per snippet
    bool operator==(const command& o) const {
        return kind == o.kind && name == o.name && text == o.text && text_given == o.text_given &&
               file == o.file && json == o.json;
    }
};

// The exit codes of every command.
constexpr int exit_done = 0;
constexpr int exit_failed = 1;  // refused or failed, with a one-line reason on standard error
constexpr int exit_usage = 2;   // the command line itself was wrong

struct parsed_command {
    bool ok = false;
    command cmd;
    // Why the command line was refused, ready for standard error (ends with a line break).
    std::string error;
};

// The arguments after the program's name, as UTF-8.
parsed_command parse_command_line(const std::vector<std::string>& args);

// Why `cmd` is not one the command line can give (a field its kind does not use, a name
// left blank, text that is not UTF-8), or empty when it is sound.
std::string check_command(const command& cmd);

// True for the commands that act on the running program; the others need none.
bool needs_running_program(command_kind kind);
// The option that gives the command, as the user types it ("--list"); empty for start.
const char* command_option(command_kind kind);

}  // namespace pastrel
