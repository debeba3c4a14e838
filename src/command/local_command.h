#pragma once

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

// The command line's part of a start, before any window or display: a bad command line, or
// a command, is answered through `print` and its exit code returned. Nothing when there is
// no command and the tray program starts. `open_store` is called only for a command that
// reads the store. `print` returns false when the output could not be written, which fails
// a command that had succeeded.
std::optional<int> answer_command_line(
    const std::vector<std::string>& args,
    const std::function<std::unique_ptr<store_backend>()>& open_store,
    const std::function<bool(const reply&)>& print);

}  // namespace pastrel
