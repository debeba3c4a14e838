#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fields/template.h"
#include "roles/types.h"

namespace pastrel {

// Another snippet as a {{snippet:Caption}} field finds it.
struct referenced_snippet {
    std::string text;
    bool fields = false;  // its own "Fill in fields" option: its fields are filled too
};

// Everything a template is filled from, gathered when the snippet is chosen.
struct fill_context {
    civil_moment now;
    date_names names;
    std::string long_pattern;  // the Date tab's long and short formats
    std::string short_pattern;
    std::string clipboard;
    bool clipboard_secret = false;  // marked by a password manager: never inserted
    // What the user gave the input and choice fields, by name; a field without one takes
    // its default.
    std::map<std::string, std::string> values;
    // The snippet with this caption (spaces trimmed), or nothing when there is none.
    std::function<std::optional<referenced_snippet>(const std::string& caption)> find_snippet;
    std::string caption;  // of the snippet being filled, for messages
};

struct filled_text {
    bool ok = false;
    std::string text;
    // Left presses that take the caret from the end of the typed text back to the first
    // {{cursor}} field, in typed keys (a line break is one); 0 without one.
    std::size_t caret_back = 0;
    // A {{clipboard}} field stayed empty because the clipboard was secret.
    bool clipboard_left_out = false;
    std::string error;  // when not ok: why nothing can be delivered
};

// Fills the fields of `t`; the fields of the snippets it takes in are filled too, unless
// they form a loop or go deeper than max_snippet_depth.
filled_text fill_template(const parsed_template& t, const fill_context& context);

// A field for the fill-in window: each input and choice field once, in order of
// appearance, those of taken-in snippets included.
struct fill_field {
    std::string name;
    bool choice = false;
    std::string default_value;         // input
    std::vector<std::string> choices;  // choice
};
std::vector<fill_field> list_fill_fields(const parsed_template& t, const fill_context& context);

// Snippets taken into snippets: at most this many levels below the one chosen.
constexpr int max_snippet_depth = 8;
// A filled text longer than this is refused.
constexpr std::size_t max_filled_bytes = 16u * 1000u * 1000u;

// The date `days` after `date` (before it for a negative number), with its weekday.
civil_date add_days(const civil_date& date, int days);

}  // namespace pastrel
