#pragma once

#include <functional>
#include <string>

#include "roles/types.h"

namespace pastrel {

// The system clipboard, as text, with the marks the program reads on it.
class clipboard {
  public:
    virtual ~clipboard() = default;

    // A number that moves whenever the clipboard gets new content, whoever put it there, and
    // stays while the content stays: the same number is the same copy, known without
    // reading it. The marks below (text, secret, own) belong to the content it numbers.
    virtual unsigned long generation() = 0;
    virtual bool has_text() = 0;
    // True when text can answer at once. False when the text has to be read from another
    // program first: the backend reads it then, without holding up the caller, and reports
    // on_changed again once it has it.
    virtual bool text_ready() = 0;
    virtual std::string text() = 0;
    // Puts text there, marked as the program's own delivery; false when the clipboard
    // could not be had (another program keeps it open).
    virtual bool set_text(const std::string& text) = 0;
    // Puts text there for Paste It, in the form a paste is read in where that differs from
    // set_text's (a desktop whose programs expect other line breaks), marked the same way.
    virtual bool set_paste_text(const std::string& text) { return set_text(text); }
    // The text on the clipboard was marked secret by a password manager.
    virtual bool is_secret() = 0;
    // The text on the clipboard was put there by this program.
    virtual bool is_own() = 0;

    // Paste It. Everything the clipboard holds now, each format of it, and the names of
    // the formats that could not be kept.
    virtual clipboard_content save() = 0;
    // Puts saved content back, marked as the program's own so the monitor leaves it alone;
    // empty content empties the clipboard. False when the clipboard could not be had.
    virtual bool restore(const clipboard_content& content) = 0;
    // Sends the paste key to the window with the focus (Ctrl+V; Shift+Insert for a terminal
    // on X11) and waits, up to `timeout_ms`, until a program has read the text the clipboard
    // holds; true when it was read.
    virtual bool paste_and_wait(int timeout_ms) = 0;

    // The clipboard got new content.
    std::function<void()> on_changed;
};

}  // namespace pastrel
