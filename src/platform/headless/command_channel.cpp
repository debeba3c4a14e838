#include <cstring>

#include "command/channel_io.h"
#include "platform/headless/headless_platform.h"

namespace pastrel {

bool headless_system_services::open_command_channel() {
    p_.channel_open = !p_.refuse_channel;
    return p_.channel_open;
}

bool headless_system_services::send_to_running(const command& cmd, reply& answer) {
    p_.sent_to_running.push_back(cmd);
    if (!p_.running_answer)
        return false;
    answer = *p_.running_answer;
    return true;
}

// The bytes go the way a real channel's go: read as one frame, refused or handed to the
// program, and its reply framed and read back.
void headless_platform::send_request_bytes(const std::string& bytes) {
    std::size_t pos = 0;
    read_exact read = [&bytes, &pos](char* data, std::size_t size) {
        if (bytes.size() - pos < size)
            return false;
        std::memcpy(data, bytes.data() + pos, size);
        pos += size;
        return true;
    };
    auto take_reply = [this](const reply& r) {
        std::string frame;
        send_reply(r, [&frame](const char* data, std::size_t size) {
            frame.append(data, size);
            return true;
        });
        decoded_reply d = decode_reply(frame);
        channel_replies.push_back(d.ok ? d.rep : reply{-1, "", d.error});
    };
    received_request r = receive_request(read);
    if (!r.cmd || !channel_open || !sys_.on_command) {
        take_reply(r.cmd ? reply{exit_failed, "", "no channel"} : r.refusal);
        return;
    }
    sys_.on_command(*r.cmd, take_reply);
}

}  // namespace pastrel
