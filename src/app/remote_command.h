#pragma once

#include <functional>

#include "command/request.h"
#include "state/program.h"

namespace pastrel {

// Does a command that came through the channel, by the same rules as the buttons and the
// menu, and calls `answer` once with what the client prints: at once for most, after the
// file has been read or written for --import and --export. Opening a window, the popup, a
// delivery and Exit happen from the event loop just after the answer, so that the client
// is never kept waiting on a window.
void run_remote_command(program& p, const command& cmd, std::function<void(const reply&)> answer);

// The snippets `name` stands for (its caption exactly, or its abbreviation), as indices of
// item_table.
std::vector<int> snippets_named(const program& p, const std::string& name);

// Connects the channel to the commands.
void wire_remote_commands(program& p);

}  // namespace pastrel
