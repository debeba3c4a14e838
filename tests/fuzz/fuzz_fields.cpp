// Any text as a snippet template. Reading it never fails in any other way than with a
// position inside the text (or just past it); a text without "{{" reads as one plain text and
// fills to exactly itself; a template that reads fills without crashing, also when it takes
// in other snippets that take it in again, and its caret stays inside the filled text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fields/fill.h"
#include "fields/template.h"
#include "forms/text.h"
#include "fuzz_check.h"

using namespace pastrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    template_read r = parse_template(text);
    bool plain = text.find("{{") == std::string::npos;
    check(!plain || r.ok);
    if (!r.ok) {
        check(r.error.position >= 1 && r.error.position <= char_count(text) + 1);
        check(!r.error.message.empty());
        return 0;
    }

    fill_context c;
    c.now = {{2024, 2, 29, 4}, {23, 59, 59}};
    c.names = english_date_names();
    c.long_pattern = "dddd, mmmm d yyyy";
    c.short_pattern = "m/d/yy";
    c.clipboard = "clip";
    c.values = {{"Name", "Ana"}};
    c.caption = "Self";
    // Every caption finds this same text, read as a template: loops and deep chains.
    c.find_snippet = [&text](const std::string&) -> std::optional<referenced_snippet> {
        return referenced_snippet{text, true};
    };
    filled_text out = fill_template(r.parsed, c);
    if (plain) {
        check(out.ok && out.text == text && out.caret_back == 0 && !out.clipboard_left_out);
        return 0;
    }
    if (out.ok)
        check(out.caret_back <= char_count(lf_line_breaks(out.text)));
    else
        check(!out.error.empty() && out.text.empty());
    list_fill_fields(r.parsed, c);
    return 0;
}
