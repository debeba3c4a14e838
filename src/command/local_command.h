#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command/command_line.h"
#include "command/request.h"
#include "store/store_backend.h"

namespace pastrel {

// True for the commands that read the store (--list, --export).
bool reads_store(command_kind kind);
// --help, --version, and for a command that needs the running program the reason it was not
// done.
reply answer_without_store(const command& cmd);
// Runs a command that needs no running program: --help, --version, and the reads straight
// from the store (--list, --export), which write nothing into it. A command that needs the
// running program is answered with the reason it was not done.
reply run_local_command(const command& cmd, store_backend& store);

// The store of a user who has never run the program: it holds nothing and takes no write.
std::unique_ptr<store_backend> make_empty_store();

// How a start reaches the program that runs: the backend's channel and process calls.
struct running_program {
    // Sends the command and puts the reply in `answer`; waits up to `wait_ms` for a program
    // that is starting to open its channel. False when none answers.
    std::function<bool(const command& cmd, reply& answer, int wait_ms)> ask;
    // Starts the tray program, without a command, in the background.
    std::function<bool()> start;
    // All of standard input into `text`, at most `limit` bytes and one more to tell that there
    // was more; false when it could not be read.
    std::function<bool(std::string& text, std::size_t limit)> read_input;
    // The path made absolute against this start's working folder.
    std::function<std::string(const std::string& path)> absolute_path;
};

// The command given to the program that runs, with what only this start knows filled in:
// the text of --add from standard input, the absolute path of --import and --export. A reply
// with the reason when that failed.
std::optional<reply> complete_command(command& cmd, const running_program& running);
// Sends a command to the program that runs, starting it first for a command that opens
// something, delivers or adds; --list and --export without one read the store.
reply run_on_running_program(const command& cmd,
                             const running_program& running,
                             const std::function<std::unique_ptr<store_backend>()>& open_store);

// How long a start waits for the program it started to take commands.
constexpr int start_wait_ms = 15000;

// The command line's part of a start, before any window or display: a bad command line, or
// a command, is answered through `print` and its exit code returned. Nothing when there is
// no command and the tray program starts. `open_store` is called only for a command that
// reads the store. `print` returns false when the output could not be written, which fails
// a command that had succeeded. With `running`, the commands go to the program that runs.
std::optional<int> answer_command_line(
    const std::vector<std::string>& args,
    const std::function<std::unique_ptr<store_backend>()>& open_store,
    const std::function<bool(const reply&)>& print,
    const running_program* running = nullptr);

}  // namespace pastrel
