/*
 * Plays the clipboard role on the state of a headless_platform, so that a test can script the
 * content and see what was read, written or pasted. set_text and restore replace all formats, mark
 * the content as the program's own and not secret, and move the generation on. text_ready compares
 * that generation with the last one read to tell whether a late read is still due.
 */
#include "platform/headless/headless_platform.h"

namespace pastrel {

unsigned long headless_clipboard::generation() {
    return p_.clipboard_generation_;
}

bool headless_clipboard::has_text() {
    return p_.clipboard_.has_value();
}

// With generation 3 read and 4 current, this posts a read and answers false; once run_posted has
// run it, the answer for 4 is true.
bool headless_clipboard::text_ready() {
    if (!p_.read_clipboard_later || p_.read_generation_ == p_.clipboard_generation_)
        return true;
    unsigned long generation = p_.clipboard_generation_;
    p_.posted.push_back([this, generation] {
        if (generation != p_.clipboard_generation_)
            return;  // the clipboard changed again meanwhile; that change reports itself
        // Set before on_changed, so that a handler asking text_ready again gets true and posts no
        // second read.
        p_.read_generation_ = generation;
        if (on_changed)
            on_changed();
    });
    return false;
}

std::string headless_clipboard::text() {
    ++p_.clipboard_reads;
    return p_.clipboard_.value_or("");
}

bool headless_clipboard::set_text(const std::string& text) {
    if (p_.refuse_clipboard)
        return false;
    p_.clipboard_ = text;
    p_.clipboard_formats.clear();
    p_.clipboard_left_out.clear();
    p_.clipboard_own_ = true;
    p_.clipboard_secret_ = false;
    ++p_.clipboard_generation_;
    return true;
}

bool headless_clipboard::is_secret() {
    return p_.clipboard_secret_;
}

bool headless_clipboard::is_own() {
    return p_.clipboard_own_;
}

clipboard_content headless_clipboard::save() {
    clipboard_content c;
    if (p_.clipboard_)
        c.formats.emplace_back("text", *p_.clipboard_);
    c.formats.insert(c.formats.end(), p_.clipboard_formats.begin(), p_.clipboard_formats.end());
    c.left_out = p_.clipboard_left_out;
    return c;
}

bool headless_clipboard::restore(const clipboard_content& content) {
    if (p_.refuse_clipboard)
        return false;
    p_.restored.push_back(content);
    // Cleared first, because content without a "text" format must leave no text behind.
    p_.clipboard_.reset();
    p_.clipboard_formats.clear();
    p_.clipboard_left_out.clear();
    for (const auto& [name, bytes] : content.formats) {
        if (name == "text")
            p_.clipboard_ = bytes;
        else
            p_.clipboard_formats.emplace_back(name, bytes);
    }
    p_.clipboard_own_ = true;
    p_.clipboard_secret_ = false;
    ++p_.clipboard_generation_;
    return true;
}

bool headless_clipboard::paste_and_wait(int) {
    if (p_.refuse_keys)
        return false;
    // Recorded even when paste_unread makes the call answer false.
    p_.pasted.push_back(p_.clipboard_.value_or(""));
    return !p_.paste_unread;
}

}  // namespace pastrel
