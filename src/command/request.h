#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "command/command_line.h"

namespace pastrel {

// The channel to the running program carries frames: a four-byte mark telling a request from
// a reply, a format byte, the length of the rest (32 bits, little-endian) and the fields.
constexpr std::size_t frame_header_size = 9;
// The largest frames taken, header included: a request holds at most a snippet's text, a
// reply at most the snippets of a --list --json.
constexpr std::size_t request_limit = std::size_t{8} << 20;
constexpr std::size_t reply_limit = std::size_t{64} << 20;

// What the running program answers: the exit code and what to print.
struct reply {
    int exit_code = exit_done;
    std::string out;  // for standard output
    std::string err;  // for standard error
    bool operator==(const reply& o) const {
        return exit_code == o.exit_code && out == o.out && err == o.err;
    }
};

// The frame of a command; nothing when it would be larger than request_limit.
std::optional<std::string> encode_request(const command& cmd);
// The frame of a reply; nothing when it would be larger than reply_limit.
std::optional<std::string> encode_reply(const reply& r);

struct decoded_request {
    bool ok = false;
    command cmd;
    std::string error;  // why the frame was refused; empty when ok
};
struct decoded_reply {
    bool ok = false;
    reply rep;
    std::string error;
};

// One whole frame, exactly: a frame that is damaged, cut short, longer than its length says,
// over the limit or of another format is refused, and so is a command the command line could
// not give. A refused frame yields no command at all.
decoded_request decode_request(const std::string& frame);
decoded_reply decode_reply(const std::string& frame);

// For a reader of a stream: from the first frame_header_size bytes, the size of the whole
// frame, or 0 and the reason when the header is refused already (so that no more is read).
struct frame_size {
    std::size_t size = 0;
    std::string error;
};
frame_size request_frame_size(const std::string& header);
frame_size reply_frame_size(const std::string& header);

}  // namespace pastrel
