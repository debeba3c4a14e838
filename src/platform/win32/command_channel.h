#pragma once

#include "command/request.h"

namespace pastrel {

// Sends `cmd` to the program that runs for this user in this session and puts its reply in
// `answer`, waiting up to `wait_ms` for one that is starting. False when none answers.
bool ask_running_program(const command& cmd, reply& answer, int wait_ms);
// Starts this program without arguments, in the background.
bool start_program_in_background();

}  // namespace pastrel
