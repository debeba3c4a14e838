// Any bytes as a frame from the channel to the running program: a request or a reply that
// decodes is whole and sound, encodes back to exactly the same bytes, and its header alone
// gives its size; anything cut from it decodes to nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/request.h"
#include "fuzz_check.h"

using namespace pastrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    decoded_request req = decode_request(in);
    check(req.ok == req.error.empty());
    if (req.ok) {
        check(check_command(req.cmd).empty());
        check(encode_request(req.cmd) == in);
        check(request_frame_size(in.substr(0, frame_header_size)).size == in.size());
        check(!decode_request(in.substr(0, in.size() - 1)).ok);
        check(!decode_request(in + '\0').ok);
    } else {
        check(req.cmd == command{});
    }
    decoded_reply rep = decode_reply(in);
    check(rep.ok == rep.error.empty());
    if (rep.ok) {
        check(rep.rep.exit_code >= exit_done && rep.rep.exit_code <= exit_usage);
        check(encode_reply(rep.rep) == in);
        check(reply_frame_size(in.substr(0, frame_header_size)).size == in.size());
        check(!decode_reply(in.substr(0, in.size() - 1)).ok);
    }
    // A header that is taken names a size within the limit.
    frame_size s = request_frame_size(in);
    check(s.size == 0 ? !s.error.empty() : s.size <= request_limit && s.error.empty());
    return 0;
}
