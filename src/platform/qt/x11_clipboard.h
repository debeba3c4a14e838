#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pastrel {

// What another program holds on the CLIPBOARD selection, as far as the program needs it.
struct clip_snapshot {
    unsigned generation = 0;
    bool has_text = false;
    bool secret = false;  // marked secret by a password manager; the text is not read then
    bool own = false;     // marked as this program's own delivery
    // The text was asked for and `text` holds it; otherwise only the marks above were read.
    bool text_read = false;
    std::string text;  // UTF-8
    // Every target of content the owner offers (name, bytes), when the read asked for them;
    // none of a secret.
    std::vector<std::pair<std::string, std::string>> formats;
    // The targets of content that could not be read whole: too large, refused, or not
    // answered in time.
    std::vector<std::string> left_out;
};

// All the formats of one clipboard content that a read keeps together, in bytes.
constexpr std::size_t kept_formats_limit = std::size_t{64} << 20;

// Reads the clipboard on a thread and an X connection of its own, so that an owner that is
// slow or never answers holds up nobody but this reader: each request waits at most
// `timeout_ms` for an answer and is given up as soon as a newer read is asked for.
class x11_clipboard_reader {
  public:
    explicit x11_clipboard_reader(int timeout_ms = 1000);
    ~x11_clipboard_reader();
    x11_clipboard_reader(const x11_clipboard_reader&) = delete;
    x11_clipboard_reader& operator=(const x11_clipboard_reader&) = delete;

    bool available() const { return display_ != nullptr; }
    // Asks for a read of what the owner offers, and of the text too when `with_text`; the
    // result comes through on_read, on the reader's thread. A read still running for an
    // older generation is given up; the text asked for later of the same generation is read
    // once the read running ends.
    void read(unsigned generation, bool with_text);
    // Reads once and waits up to `wait_ms` for the answer; an empty snapshot without one.
    clip_snapshot read_now(unsigned generation, int wait_ms, bool with_text);
    // The same, with every target of content of the owner in `formats`.
    clip_snapshot read_formats_now(unsigned generation, int wait_ms);
    // Set before the first read.
    std::function<void(const clip_snapshot&)> on_read;

  private:
    void run();
    clip_snapshot fetch(unsigned generation, bool with_text);
    void fetch_formats(unsigned generation,
                       const std::vector<unsigned long>& targets,
                       clip_snapshot& snap);
    bool convert(unsigned generation,
                 unsigned long target,
                 std::string& out,
                 unsigned long& type,
                 int format_bits,
                 std::size_t limit = static_cast<std::size_t>(-1));
    bool wait_for(int type, void* event, unsigned generation, long long deadline_ms);
    bool superseded(unsigned generation);
    bool want_formats_of(unsigned generation);

    void* display_ = nullptr;
    unsigned long window_ = 0;
    int timeout_ms_;
    std::mutex mutex_;
    std::condition_variable wake_;
    unsigned wanted_ = 0;       // the newest generation asked for
    bool wanted_text_ = false;  // with its text
    unsigned done_ = 0;         // the newest generation read
    bool done_text_ = false;    // with its text
    // The generation whose read takes every text target.
    unsigned formats_for_ = 0;
    clip_snapshot last_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace pastrel
