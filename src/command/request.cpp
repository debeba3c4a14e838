/*
 * Converts commands and replies to and from the byte frames sent between two program instances. A
 * frame is a 4-byte mark, a format byte, a 4-byte body length and the body, whose strings each
 * carry their own length. Encoding builds the body and lets framed add the header. Decoding goes
 * the other way: check_frame validates the header and total size, and only then does body_reader
 * take the fields in the order they were written. Writer and reader must therefore change
 * together.
 */
#include "command/request.h"

#include <cstdint>

namespace pastrel {

namespace {

// The two marks differ, so a reply read where a request is expected is refused by its first bytes.
constexpr char request_mark[] = "PSRQ";
constexpr char reply_mark[] = "PSRP";
constexpr unsigned char frame_format = 1;

// Flags are separate bits of one byte. A new one must also join the mask in decode_request, or
// frames that carry it are refused.
constexpr unsigned char flag_text_given = 1;
constexpr unsigned char flag_json = 2;

// The kinds in the order of their byte on the channel; a new kind goes at the end.
constexpr command_kind kinds[] = {
    command_kind::start, command_kind::help,        command_kind::version,     command_kind::picker,
    command_kind::menu,  command_kind::settings,    command_kind::deliver,     command_kind::list,
    command_kind::add,   command_kind::export_file, command_kind::import_file, command_kind::quit,
};
constexpr std::size_t kind_count = sizeof(kinds) / sizeof(kinds[0]);

// The byte is the index in kinds, so add is sent as 8. A kind missing from the table would be sent
// as 0, which reads back as start.
unsigned char kind_byte(command_kind kind) {
    for (std::size_t i = 0; i < kind_count; ++i) {
        if (kinds[i] == kind)
            return static_cast<unsigned char>(i);
    }
    return 0;
}

// Lowest byte first, whatever the machine's own order: 300 is written as 2c 01 00 00.
void put_u32(std::string& out, std::size_t n) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((n >> shift) & 0xff);
}

// The length in front lets a field hold any bytes, line breaks included, without a terminator or
// escaping.
void put_field(std::string& out, const std::string& field) {
    put_u32(out, field.size());
    out += field;
}

// Wraps `body` in a frame, or nothing when the whole would pass `limit`.
std::optional<std::string> framed(const char* mark, const std::string& body, std::size_t limit) {
    if (body.size() > limit - frame_header_size)
        return std::nullopt;
    // Exactly four characters are taken, which leaves out the array's closing NUL.
    std::string out(mark, 4);
    out += static_cast<char>(frame_format);
    put_u32(out, body.size());
    return out + body;
}

// Reads the fields of a frame's body, each step refusing what runs past its end.
class body_reader {
  public:
    // The reader keeps a reference, so the frame must outlive it. The frame must also hold a whole
    // header, because the remaining size is an unsigned subtraction that would wrap if the
    // position lay past the end; check_frame ensures this before a reader is made.
    explicit body_reader(const std::string& frame) : frame_(frame), pos_(frame_header_size) {}
    bool byte(unsigned char& b) {
        if (pos_ >= frame_.size())
            return false;
        b = static_cast<unsigned char>(frame_[pos_++]);
        return true;
    }
    bool u32(std::uint32_t& n) {
        if (frame_.size() - pos_ < 4)
            return false;
        n = 0;
        // Each byte is made unsigned before it is widened, or a byte of 80 hex and above could
        // spread its sign into the higher bits.
        for (int i = 0; i < 4; ++i)
            n |= std::uint32_t{static_cast<unsigned char>(frame_[pos_ + i])} << (8 * i);
        pos_ += 4;
        return true;
    }
    bool field(std::string& s) {
        std::uint32_t n = 0;
        // The length is compared with the bytes that remain rather than added to the position, so
        // a huge declared length cannot overflow the test.
        if (!u32(n) || frame_.size() - pos_ < n)
            return false;
        s.assign(frame_, pos_, n);
        pos_ += n;
        return true;
    }
    bool at_end() const { return pos_ == frame_.size(); }

  private:
    const std::string& frame_;
    std::size_t pos_;
};

// Looks at the header alone, so it works both on a header just read and on a whole frame. The mark
// is compared before the format, so unrelated bytes are called damaged and not another version.
frame_size check_header(const std::string& header,
                        const char* mark,
                        std::size_t limit,
                        const char* what) {
    frame_size r;
    std::string name = what;
    if (header.size() < frame_header_size) {
        r.error = "the " + name + " is cut short";
    } else if (header.compare(0, 4, mark, 4) != 0) {
        r.error = "the " + name + " is damaged: it does not start as one";
    } else if (static_cast<unsigned char>(header[4]) != frame_format) {
        r.error = "the " + name + " is of another version of Pastrel";
    } else {
        // Held in 64 bits until the limit has been tested. Length bytes 2c 01 00 00 give 300, and
        // the resulting size is 300 plus the header.
        std::uint64_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= std::uint64_t{static_cast<unsigned char>(header[5 + i])} << (8 * i);
        if (length > limit - frame_header_size)
            r.error = "the " + name + " is larger than " + std::to_string(limit) + " bytes";
        else
            r.size = frame_header_size + static_cast<std::size_t>(length);
    }
    return r;
}

// The frame's declared size checked against the bytes there are; empty when they agree.
std::string check_frame(const std::string& frame,
                        const char* mark,
                        std::size_t limit,
                        const char* what) {
    // Exactly one of error and size is set, so past the next test the size can be relied on.
    frame_size size = check_header(frame, mark, limit, what);
    if (!size.error.empty())
        return size.error;
    if (frame.size() < size.size)
        return std::string("the ") + what + " is cut short";
    if (frame.size() > size.size)
        return std::string("the ") + what + " is damaged: bytes follow its end";
    return "";
}

}  // namespace

frame_size request_frame_size(const std::string& header) {
    return check_header(header, request_mark, request_limit, "request");
}

frame_size reply_frame_size(const std::string& header) {
    return check_header(header, reply_mark, reply_limit, "reply");
}

std::optional<std::string> encode_request(const command& cmd) {
    std::string body;
    // A body has two single bytes and then three fields. Adding caption "hi" with text "yo" gives
    // 08 01, then 6 bytes for the name, 6 for the text and 4 for the empty file: 18 in all.
    body += static_cast<char>(kind_byte(cmd.kind));
    body += static_cast<char>((cmd.text_given ? flag_text_given : 0) | (cmd.json ? flag_json : 0));
    put_field(body, cmd.name);
    put_field(body, cmd.text);
    put_field(body, cmd.file);
    return framed(request_mark, body, request_limit);
}

decoded_request decode_request(const std::string& frame) {
    decoded_request r;
    r.error = check_frame(frame, request_mark, request_limit, "request");
    if (!r.error.empty())
        return r;
    body_reader in(frame);
    unsigned char kind = 0, flags = 0;
    command cmd;
    // The order of the calls is the layout, and the chain stops at the first field that does not
    // fit. Requiring the end afterwards refuses a body with bytes left over.
    if (!in.byte(kind) || !in.byte(flags) || !in.field(cmd.name) || !in.field(cmd.text) ||
        !in.field(cmd.file) || !in.at_end()) {
        r.error = "the request is damaged: its fields do not fill it";
        return r;
    }
    // The kind must be tested before it is used as an index. Unknown flag bits are refused rather
    // than ignored: flags of 4 leave 4 after the mask.
    if (kind >= kind_count || (flags & ~(flag_text_given | flag_json)) != 0) {
        r.error = "the request is damaged: it names no command of this version";
        return r;
    }
    cmd.kind = kinds[kind];
    cmd.text_given = (flags & flag_text_given) != 0;
    cmd.json = (flags & flag_json) != 0;
    // Well-formed bytes can still describe an impossible command, such as a list with a caption,
    // so the command line's own rules are applied here too.
    std::string problem = check_command(cmd);
    if (!problem.empty()) {
        r.error = "the request is damaged: " + problem;
        return r;
    }
    r.ok = true;
    // Stored only once all checks have passed; a refused request leaves the default command in the
    // result.
    r.cmd = std::move(cmd);
    return r;
}

std::optional<std::string> encode_reply(const reply& rep) {
    // The code travels as one byte, and the decoder refuses values above exit_usage, so others are
    // not sent at all.
    if (rep.exit_code < 0 || rep.exit_code > exit_usage)
        return std::nullopt;
    std::string body;
    body += static_cast<char>(rep.exit_code);
    put_field(body, rep.out);
    put_field(body, rep.err);
    return framed(reply_mark, body, reply_limit);
}

decoded_reply decode_reply(const std::string& frame) {
    decoded_reply r;
    r.error = check_frame(frame, reply_mark, reply_limit, "reply");
    if (!r.error.empty())
        return r;
    body_reader in(frame);
    unsigned char code = 0;
    reply rep;
    // The code is compared last, when the byte is known to have been read. It is unsigned, so the
    // upper bound alone is enough.
    if (!in.byte(code) || !in.field(rep.out) || !in.field(rep.err) || !in.at_end() ||
        code > exit_usage) {
        r.error = "the reply is damaged";
        return r;
    }
    rep.exit_code = code;
    r.ok = true;
    r.rep = std::move(rep);
    return r;
}

}  // namespace pastrel
