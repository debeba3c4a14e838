#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/command_line.h"
#include "command/request.h"

namespace pastrel {

namespace {

// One command of every kind, with the fields each kind takes, texts with every kind of byte.
std::vector<command> every_command() {
    std::vector<command> out;
    auto with = [&out](command_kind kind) -> command& {
        out.emplace_back();
        out.back().kind = kind;
        return out.back();
    };
    with(command_kind::start);
    with(command_kind::help);
    with(command_kind::version);
    with(command_kind::picker);
    with(command_kind::menu);
    with(command_kind::settings);
    with(command_kind::quit);
    with(command_kind::deliver).name = "Grüße 😀";
    with(command_kind::deliver).name = "-sig";
    with(command_kind::list);
    with(command_kind::list).json = true;
    with(command_kind::add).name = "Caption";
    command& add_text = with(command_kind::add);
    add_text.name = "Long";
    add_text.text = std::string(100000, 'x') + "\r\n\t€";
    add_text.text_given = true;
    command& add_empty = with(command_kind::add);
    add_empty.name = "Empty";
    add_empty.text_given = true;
    with(command_kind::export_file).file = "/tmp/a b/out.json";
    with(command_kind::import_file).file = "C:\\Users\\Ann\\in.json";
    return out;
}

std::string request_of(const command& cmd) {
    std::optional<std::string> frame = encode_request(cmd);
    EXPECT_TRUE(frame.has_value());
    return frame.value_or("");
}

TEST(request_test, every_command_comes_back_as_it_went) {
    for (const command& cmd : every_command()) {
        std::string frame = request_of(cmd);
        decoded_request r = decode_request(frame);
        ASSERT_TRUE(r.ok) << command_option(cmd.kind) << ": " << r.error;
        EXPECT_TRUE(r.cmd == cmd) << command_option(cmd.kind);
        frame_size size = request_frame_size(frame.substr(0, frame_header_size));
        EXPECT_EQ(size.size, frame.size());
        EXPECT_TRUE(size.error.empty());
    }
}

TEST(request_test, every_reply_comes_back_as_it_went) {
    const reply replies[] = {
        {exit_done, "", ""},
        {exit_done, "Signature\t;sig\nGrüße\t\n", ""},
        {exit_failed, "", "pastrel: no snippet is called \"x\"\n"},
        {exit_usage, "", "pastrel: unknown option '--x'\n"},
        {exit_done, std::string(200000, 'y'), "and a note"},
    };
    for (const reply& rep : replies) {
        std::optional<std::string> frame = encode_reply(rep);
        ASSERT_TRUE(frame.has_value());
        decoded_reply r = decode_reply(*frame);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.rep == rep);
        EXPECT_EQ(reply_frame_size(frame->substr(0, frame_header_size)).size, frame->size());
    }
    EXPECT_FALSE(encode_reply({7, "", ""}).has_value());
    EXPECT_FALSE(encode_reply({-1, "", ""}).has_value());
}

TEST(request_test, a_request_cut_short_anywhere_gives_no_command) {
    for (const command& cmd : every_command()) {
        std::string frame = request_of(cmd);
        // Every length short of the whole, the long text's by steps.
        std::size_t step = frame.size() > 1000 ? 997 : 1;
        for (std::size_t n = 0; n < frame.size(); n += (n < 64 ? 1 : step)) {
            decoded_request r = decode_request(frame.substr(0, n));
            ASSERT_FALSE(r.ok) << command_option(cmd.kind) << " cut to " << n;
            EXPECT_EQ(r.error, "the request is cut short") << n;
        }
    }
    std::optional<std::string> rep = encode_reply({exit_done, "out", "err"});
    for (std::size_t n = 0; n < rep->size(); ++n)
        EXPECT_FALSE(decode_reply(rep->substr(0, n)).ok) << n;
}

// A frame of a "--deliver x" request with one byte or the length changed.
struct damage_case {
    const char* what;
    std::size_t at;
    unsigned char value;
    const char* error;
};

TEST(request_test, a_damaged_request_gives_no_command_and_says_why) {
    command deliver;
    deliver.kind = command_kind::deliver;
    deliver.name = "x";
    const std::string frame = request_of(deliver);
    // mark (4) format (1) length (4) | kind flags | name length (4) "x" | text | file
    const damage_case cases[] = {
        {"mark", 0, 'X', "the request is damaged: it does not start as one"},
        {"mark of a reply", 3, 'P', "the request is damaged: it does not start as one"},
        {"format", 4, 2, "the request is of another version of Pastrel"},
        {"length one less", 5, static_cast<unsigned char>(frame[5] - 1),
         "the request is damaged: bytes follow its end"},
        {"length one more", 5, static_cast<unsigned char>(frame[5] + 1),
         "the request is cut short"},
        {"length over the limit", 8, 0x7f, "the request is larger than 8388608 bytes"},
        {"kind past the last", 9, 200,
         "the request is damaged: it names no command of this version"},
        {"unknown flag", 10, 4, "the request is damaged: it names no command of this version"},
        {"json on deliver", 10, 2, "the request is damaged: '--json' goes with '--list' only"},
        {"text on deliver", 10, 1, "the request is damaged: '--text' goes with '--add' only"},
        {"kind list with a name", 9, 7, "the request is damaged: '--list' takes no name"},
        {"name length past the end", 11, 200, "the request is damaged: its fields do not fill it"},
        {"name length short", 11, 0, "the request is damaged: its fields do not fill it"},
        {"name not UTF-8", 15, 0xff,
         "the request is damaged: the arguments must be UTF-8 text without NUL characters"},
        {"name a NUL", 15, 0,
         "the request is damaged: the arguments must be UTF-8 text without NUL characters"},
        {"name blank", 15, ' ',
         "the request is damaged: '--deliver' needs a NAME that is not blank"},
    };
    ASSERT_EQ(frame[15], 'x');
    for (const damage_case& c : cases) {
        std::string bad = frame;
        bad[c.at] = static_cast<char>(c.value);
        decoded_request r = decode_request(bad);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_TRUE(r.cmd == command{}) << c.what;
    }
    // Bytes after the end, and a second request run on.
    decoded_request twice = decode_request(frame + frame);
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.error, "the request is damaged: bytes follow its end");
    EXPECT_FALSE(decode_reply(frame).ok);
}

TEST(request_test, an_oversized_request_is_refused_from_its_header) {
    command big;
    big.kind = command_kind::add;
    big.name = "Big";
    big.text_given = true;
    big.text.assign(request_limit, 'z');
    EXPECT_FALSE(encode_request(big).has_value());
    // The largest text that fits, and one byte more.
    std::size_t room = request_limit - frame_header_size - 2 - 3 * 4 - big.name.size();
    big.text.resize(room);
    std::optional<std::string> fits = encode_request(big);
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(fits->size(), request_limit);
    EXPECT_TRUE(decode_request(*fits).ok);
    big.text += 'z';
    EXPECT_FALSE(encode_request(big).has_value());

    // A header that claims more than the limit is refused before the body is read.
    std::string header = fits->substr(0, frame_header_size);
    std::uint32_t length = static_cast<std::uint32_t>(request_limit - frame_header_size + 1);
    for (int i = 0; i < 4; ++i)
        header[5 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
    frame_size size = request_frame_size(header);
    EXPECT_EQ(size.size, 0u);
    EXPECT_EQ(size.error, "the request is larger than 8388608 bytes");
    header[8] = static_cast<char>(0xff);
    EXPECT_EQ(request_frame_size(header).size, 0u);
    EXPECT_EQ(reply_frame_size(header).size, 0u);
}

}  // namespace

}  // namespace pastrel
