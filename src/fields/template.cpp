#include "fields/template.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "forms/text.h"
#include "fields/date_format.h"

namespace pastrel {

namespace {

const char* const field_names =
    "The fields are date, time, clipboard, cursor, input, choice and snippet.";

// The character position of byte offset `byte`.
std::size_t char_position(const std::string& text, std::size_t byte) {
    return char_count(text.substr(0, byte));
}

struct parse_failure {
    std::size_t byte;
    std::string message;
};

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The parts of one field's inside, `body`, which starts at byte `at` of the template.
class field_reader {
  public:
    field_reader(const std::string& body, std::size_t at) : body_(body), at_(at) {}

    // The message is its pieces in order, put together here once.
    [[noreturn]] void fail(std::size_t where,
                           const char* a,
                           const std::string& b = std::string(),
                           const char* c = "",
                           const char* d = "") {
        throw parse_failure{at_ + where, a + b + c + d};
    }

    template_part read() {
        std::size_t end = body_.find_first_of("+-:|");
        std::string name = body_.substr(0, end);
        std::string key = lower(name);
        template_part part;
        if (key == "date" || key == "time") {
            part.kind = key == "date" ? part_kind::date : part_kind::time;
            read_date(part, end);
        } else if (key == "clipboard" || key == "cursor") {
            part.kind = key == "clipboard" ? part_kind::clipboard : part_kind::cursor;
            if (end != std::string::npos)
                fail(end, "{{", key, "}} takes nothing after its name.");
        } else if (key == "input" || key == "choice" || key == "snippet") {
            part.kind = key == "input"    ? part_kind::input
                        : key == "choice" ? part_kind::choice
                                          : part_kind::snippet;
            read_named(part, key, end);
        } else if (trim(name).empty()) {
            fail(0, "This field has no name. ", field_names);
        } else {
            fail(0, "Unknown field \"", name, "\". ", field_names);
        }
        return part;
    }

  private:
    const std::string& body_;
    std::size_t at_;

    // {{date}}, {{date+2}}, {{date-1:PATTERN}}, {{time:PATTERN}}.
    void read_date(template_part& part, std::size_t at) {
        bool date = part.kind == part_kind::date;
        if (at != std::string::npos && (body_[at] == '+' || body_[at] == '-')) {
            if (!date)
                fail(at, "Only a date field takes a number of days, as in {{date+2}}.");
            std::size_t digits = at + 1;
            long long days = 0;
            while (digits < body_.size() && body_[digits] >= '0' && body_[digits] <= '9') {
                days = std::min<long long>(days * 10 + (body_[digits] - '0'), 1000000);
                ++digits;
            }
            if (digits == at + 1)
                fail(at, "A number of days must follow the sign, as in {{date+2}}.");
            if (days > max_day_offset)
                fail(at + 1, "A date field reaches at most ", std::to_string(max_day_offset),
                     " days from today.");
            part.day_offset = static_cast<int>(body_[at] == '-' ? -days : days);
            at = digits < body_.size() ? digits : std::string::npos;
        }
        if (at == std::string::npos)
            return;
        if (body_[at] != ':')
            fail(at, "Write the pattern after a colon, as in {{",
                 date ? "date:d mmmm yyyy" : "time:hh:nn", "}}.");
        std::string pattern = body_.substr(at + 1);
        std::string key = lower(pattern);
        if (pattern.empty())
            fail(at, "The pattern after the colon is empty.");
        if (key == "iso" || (date && (key == "short" || key == "long"))) {
            part.text = key;
            return;
        }
        std::size_t bad = find_unknown_code(pattern);
        if (bad != std::string::npos) {
            std::size_t before = first_chars(pattern, bad).size();
            fail(at + 1 + before, "\"", first_chars(pattern.substr(before), 1),
                 "\" is not part of a date pattern. The codes are d, dd, ddd, dddd, m, mm, mmm, "
                 "mmmm, yy, yyyy, h, hh, n, nn, s, ss and AM/PM; a pattern can also be short, "
                 "long or iso.");
        }
        part.text = pattern;
    }

    // {{input:Name}}, {{input:Name|default}}, {{choice:Name|a|b}}, {{snippet:Caption}}.
    void read_named(template_part& part, const std::string& key, std::size_t at) {
        const char* example = part.kind == part_kind::input    ? "{{input:Name}}."
                              : part.kind == part_kind::choice ? "{{choice:Name|yes|no}}."
                                                               : "{{snippet:Caption}}.";
        if (at == std::string::npos || body_[at] != ':')
            fail(at == std::string::npos ? body_.size() : at, "Give the ",
                 part.kind == part_kind::snippet ? "caption" : "name", " after a colon, as in ",
                 example);
        std::string rest = body_.substr(at + 1);
        if (part.kind == part_kind::snippet) {
            part.text = trim(rest);
            if (part.text.empty())
                fail(at + 1, "The snippet field names no caption, as in {{snippet:Caption}}.");
            return;
        }
        std::size_t bar = rest.find('|');
        part.text = trim(rest.substr(0, bar));
        if (part.text.empty())
            fail(at + 1, "The ", key, " field has an empty name, as in ", example);
        if (part.kind == part_kind::input) {
            if (bar != std::string::npos)
                part.default_value = rest.substr(bar + 1);
            return;
        }
        if (bar == std::string::npos)
            fail(at + 1 + rest.size(),
                 "A choice field lists its choices after its name, as in {{choice:Name|yes|no}}.");
        for (std::size_t from = bar + 1;;) {
            std::size_t next = rest.find('|', from);
            part.choices.push_back(rest.substr(from, next - from));
            if (next == std::string::npos)
                break;
            from = next + 1;
        }
    }
};

void add_text(parsed_template& t, const std::string& text) {
    if (text.empty())
        return;
    if (!t.parts.empty() && t.parts.back().kind == part_kind::text)
        t.parts.back().text += text;
    else
        t.parts.push_back({part_kind::text, text, 0, {}, {}, 0});
}

// Reads the whole template; a problem throws where it is.
parsed_template read_parts(const std::string& text) {
    parsed_template t;
    std::string plain;
    bool has_cursor = false;
    std::vector<std::pair<std::string, part_kind>> kinds;  // the input and choice fields
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\') {
            std::size_t run = text.find_first_not_of('\\', i);
            if (run == std::string::npos)
                run = text.size();
            if (text.compare(run, 2, "{{") != 0) {
                plain.append(text, i, run - i);
                i = run;
                continue;
            }
            // Before braces a pair stands for one backslash, and one left over makes the
            // braces plain text.
            std::size_t count = run - i;
            plain.append(count / 2, '\\');
            i = run;
            if (count % 2 == 1) {
                plain += "{{";
                i += 2;
            }
            continue;
        }
        if (text.compare(i, 2, "{{") != 0) {
            plain += text[i++];
            continue;
        }
        std::size_t close = text.find("}}", i + 2);
        std::size_t inner = text.find("{{", i + 2);
        if (close == std::string::npos)
            throw parse_failure{i,
                                "This {{ is not closed with }}. To write two braces as they "
                                "are, put a backslash before them: \\{{."};
        if (inner < close)
            throw parse_failure{i, "This field is not closed with }} before the next {{ starts."};
        add_text(t, plain);
        plain.clear();
        template_part part = field_reader(text.substr(i + 2, close - i - 2), i + 2).read();
        part.position = char_position(text, i);
        if (part.kind == part_kind::cursor) {
            if (has_cursor)
                throw parse_failure{i, "A snippet has one {{cursor}} at most."};
            has_cursor = true;
        }
        if (part.kind == part_kind::input || part.kind == part_kind::choice) {
            auto known = std::find_if(kinds.begin(), kinds.end(),
                                      [&](const auto& k) { return k.first == part.text; });
            if (known == kinds.end())
                kinds.emplace_back(part.text, part.kind);
            else if (known->second != part.kind)
                field_reader(part.text, i)
                    .fail(0, "\"", part.text,
                          "\" is the name of an input field and of a "
                          "choice field; give them different names.");
        }
        t.parts.push_back(std::move(part));
        i = close + 2;
    }
    add_text(t, plain);
    return t;
}

}  // namespace

template_read parse_template(const std::string& text) {
    template_read r;
    try {
        r.parsed = read_parts(text);
        r.ok = true;
    } catch (const parse_failure& f) {
        r.error = {char_position(text, f.byte) + 1, f.message};
    }
    return r;
}

std::string describe(const template_error& error) {
    return "At character " + std::to_string(error.position) + ": " + error.message;
}

}  // namespace pastrel
