#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "command/request.h"

namespace pastrel {

// Reads exactly `size` bytes into `data`; false when the other side ended, failed or took
// too long.
using read_exact = std::function<bool(char* data, std::size_t size)>;
// Writes all `size` bytes; false when they could not all be written.
using write_all = std::function<bool(const char* data, std::size_t size)>;

// One request read from the channel: the command, or, for a frame that is refused (damaged,
// oversized, cut short, of another format), no command and the reply that says why.
struct received_request {
    std::optional<command> cmd;
    reply refusal;
};
// Reads one request frame. The header is read first, so that an oversized frame is refused
// before its body is read.
received_request receive_request(const read_exact& read);
// Writes the reply frame; a reply too large for a frame is sent as the failure it is.
bool send_reply(const reply& r, const write_all& write);

// The client's side: sends `cmd` and reads the reply; nothing when the channel failed on the
// way (the running program ended, or sent no sound reply).
std::optional<reply> exchange_command(const command& cmd,
                                      const write_all& write,
                                      const read_exact& read);

}  // namespace pastrel
