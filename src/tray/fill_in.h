#pragma once

#include <functional>
#include <string>

#include "state/program.h"

namespace pastrel {

// Told once a run when a {{clipboard}} field stayed empty because the clipboard was secret.
extern const char* const secret_clipboard_message;

// A chosen snippet on its way out: with `fields` off its text goes to `send` exactly as
// stored; with it on the template is filled, after the fill-in window when it has input or
// choice fields. Nothing reaches `send` when the window is closed without Enter or the
// template cannot be filled (the user is told why). `target` is brought back to the front
// after the window.
void fill_and_deliver(program& p,
                      const std::string& caption,
                      const std::string& text,
                      bool fields,
                      window_handle target,
                      std::function<void(const filled_text&)> send);

// Enter in the fill-in window: the values are kept for the snippet's next use and the
// filled text is delivered.
void fill_in_enter(program& p);
// Escape: the window closes, the target comes back to the front, nothing is delivered.
void fill_in_escape(program& p);
// The window lost the focus, or was closed: nothing is delivered.
void close_fill_in(program& p);

// The input and choice fields that have no row in the fill-in window; 0 when all have one.
std::size_t fields_past_rows(program& p, const std::string& caption, const std::string& text);

// Connects the fill-in window.
void wire_fill_in(program& p);

}  // namespace pastrel
