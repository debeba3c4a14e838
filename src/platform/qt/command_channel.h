#pragma once

#include <string>

#include "command/request.h"

namespace pastrel {

// The folder of the channel to the running program: $XDG_RUNTIME_DIR/pastrel, else
// /tmp/pastrel-UID.
std::string channel_folder();
// Sends `cmd` to the program that runs for this user and puts its reply in `answer`,
// waiting up to `wait_ms` for one that is starting. A channel that is not the user's own (its
// folder or socket belongs to someone else, or others can open it) is refused: the answer
// then says so. False when no program answers.
bool ask_running_program(const command& cmd, reply& answer, int wait_ms);
// Starts this program without arguments, on its own, in the background.
bool start_program_in_background();

}  // namespace pastrel
