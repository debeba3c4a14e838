/*
 * Carries one command and its reply over a byte channel that the caller supplies as a read and a
 * write function. The answering side uses receive_request and then send_reply, while
 * exchange_command does both halves for the asking side. Both directions read through read_frame,
 * and the layout and its checks come from the encode and decode functions.
 */
#include "command/channel_io.h"

namespace pastrel {

namespace {

reply refused(const std::string& why) {
    return {exit_failed, "", "pastrel: the running Pastrel refused the request: " + why + "\n"};
}

// One frame through `read`, its size taken from the header by `size_of`.
template <typename SizeOf>
std::optional<std::string> read_frame(const read_exact& read, SizeOf size_of, std::string& why) {
    std::string frame(frame_header_size, '\0');
    if (!read(&frame[0], frame.size())) {
        why = "the request was cut short";
        return std::nullopt;
    }
    frame_size size = size_of(frame);
    // Zero can mark a refusal because an accepted size counts at least the header itself.
    if (size.size == 0) {
        why = size.error;
        return std::nullopt;
    }
    frame.resize(size.size);
    // A frame with an empty body is already complete, so no zero-byte read is issued.
    if (size.size > frame_header_size &&
        !read(&frame[frame_header_size], size.size - frame_header_size)) {
        why = "the request was cut short";
        return std::nullopt;
    }
    return frame;
}

}  // namespace

received_request receive_request(const read_exact& read) {
    received_request r;
    std::string why;
    std::optional<std::string> frame = read_frame(read, request_frame_size, why);
    if (!frame) {
        r.refusal = refused(why);
        return r;
    }
    decoded_request d = decode_request(*frame);
    if (!d.ok) {
        r.refusal = refused(d.error);
        return r;
    }
    r.cmd = d.cmd;
    return r;
}

bool send_reply(const reply& r, const write_all& write) {
    std::optional<std::string> frame = encode_reply(r);
    if (!frame)
        frame = encode_reply(
            {exit_failed, "", "pastrel: the answer is too large to be sent back\n"});
    return frame && write(frame->data(), frame->size());
}

std::optional<reply> exchange_command(const command& cmd,
                                      const write_all& write,
                                      const read_exact& read) {
    std::optional<std::string> request = encode_request(cmd);
    // Answered with a reply before anything is written, so the caller does not take it for a
    // failed channel.
    if (!request)
        return reply{exit_failed, "", "pastrel: the command is too large to be sent\n"};
    if (!write(request->data(), request->size()))
        return std::nullopt;
    // The reason is dropped here: a reply that is cut short, refused or undecodable gives the
    // caller the same empty result.
    std::string why;
    std::optional<std::string> frame = read_frame(read, reply_frame_size, why);
    if (!frame)
        return std::nullopt;
    decoded_reply d = decode_reply(*frame);
    if (!d.ok)
        return std::nullopt;
    return d.rep;
}

}  // namespace pastrel
