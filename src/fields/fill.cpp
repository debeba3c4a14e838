#include "fields/fill.h"

#include <algorithm>
#include <set>

#include "forms/text.h"
#include "fields/date_format.h"

namespace pastrel {

namespace {

// Days since 1 January 1970 of a date of the Gregorian calendar, and back (the civil
// calendar algorithms of Howard Hinnant, valid far beyond any year a snippet meets).
long long days_from_civil(int year, int month, int day) {
    long long y = year - (month <= 2 ? 1 : 0);
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

civil_date civil_from_days(long long z) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    civil_date d;
    d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
    // 1 January 1970 was a Thursday.
    d.weekday = static_cast<int>(((z - 719468) % 7 + 7 + 4) % 7);
    return d;
}

struct fill_failure {
    std::string message;
};

std::string quoted(const std::string& caption) {
    return "\"" + caption + "\"";
}

std::string chain_text(const std::vector<std::string>& chain, const std::string& last) {
    std::string out;
    for (const std::string& caption : chain)
        out += quoted(caption) + " \xE2\x86\x92 ";
    return out + quoted(last);
}

// The snippet a {{snippet:Caption}} field takes in, refused when it closes a loop or goes
// too deep; `chain` holds the captions being filled, the chosen snippet first.
referenced_snippet find_referenced(const fill_context& c,
                                   const std::vector<std::string>& chain,
                                   const std::string& caption) {
    if (std::find(chain.begin(), chain.end(), caption) != chain.end())
        throw fill_failure{
            "These snippets take each other in a loop: " + chain_text(chain, caption) + "."};
    if (static_cast<int>(chain.size()) > max_snippet_depth)
        throw fill_failure{"Snippets are taken into each other more than " +
                           std::to_string(max_snippet_depth) +
                           " levels deep: " + chain_text(chain, caption) + "."};
    std::optional<referenced_snippet> found;
    if (c.find_snippet)
        found = c.find_snippet(caption);
    if (!found)
        throw fill_failure{"The snippet " + quoted(chain.back()) + " takes in the snippet " +
                           quoted(caption) + ", and there is no snippet with that caption."};
    return *found;
}

parsed_template parse_referenced(const std::string& caption, const referenced_snippet& s) {
    template_read r = parse_template(s.text);
    if (!r.ok)
        throw fill_failure{"The fields of the snippet " + quoted(caption) + " cannot be read. " +
                           describe(r.error)};
    return std::move(r.parsed);
}

class filler {
  public:
    explicit filler(const fill_context& c) : c_(c), chain_{trim(c.caption)} {}

    filled_text run(const parsed_template& t) {
        filled_text out;
        try {
            fill(t);
        } catch (const fill_failure& f) {
            out.error = f.message;
            return out;
        }
        out.ok = true;
        if (cursor_)
            out.caret_back = char_count(lf_line_breaks(text_.substr(*cursor_)));
        out.text = std::move(text_);
        out.clipboard_left_out = clipboard_left_out_;
        return out;
    }

  private:
    const fill_context& c_;
    std::vector<std::string> chain_;
    std::string text_;
    std::optional<std::size_t> cursor_;
    bool clipboard_left_out_ = false;

    std::string format(const template_part& part) {
        bool date = part.kind == part_kind::date;
        civil_date day = add_days(c_.now.date, part.day_offset);
        if (date && (part.text.empty() || part.text == "long"))
            return format_date(c_.long_pattern, day, c_.names);
        if (date && part.text == "short")
            return format_date(c_.short_pattern, day, c_.names);
        std::string pattern = part.text == "iso"  ? (date ? "yyyy-mm-dd" : "hh:nn:ss")
                              : part.text.empty() ? "hh:nn"
                                                  : part.text;
        return format_date(pattern, day, c_.names, &c_.now.time);
    }

    std::string value_of(const template_part& part) {
        auto given = c_.values.find(part.text);
        if (given != c_.values.end())
            return given->second;
        return part.kind == part_kind::input ? part.default_value : part.choices.front();
    }

    void fill(const parsed_template& t) {
        for (const template_part& part : t.parts) {
            // Snippets that take in others several times each could grow without end.
            if (text_.size() > max_filled_bytes)
                throw fill_failure{"The filled text of " + quoted(chain_.front()) +
                                   " would be longer than " +
                                   std::to_string(max_filled_bytes / 1000000) + " MB."};
            switch (part.kind) {
                case part_kind::text:
                    text_ += part.text;
                    break;
                case part_kind::date:
                case part_kind::time:
                    text_ += format(part);
                    break;
                case part_kind::clipboard:
                    if (c_.clipboard_secret)
                        clipboard_left_out_ = true;
                    else
                        text_ += c_.clipboard;
                    break;
                case part_kind::cursor:
                    if (!cursor_)
                        cursor_ = text_.size();
                    break;
                case part_kind::input:
                case part_kind::choice:
                    text_ += value_of(part);
                    break;
                case part_kind::snippet: {
                    referenced_snippet s = find_referenced(c_, chain_, part.text);
                    if (!s.fields) {
                        text_ += s.text;
                        break;
                    }
                    parsed_template inner = parse_referenced(part.text, s);
                    chain_.push_back(part.text);
                    fill(inner);
                    chain_.pop_back();
                    break;
                }
            }
        }
    }
};

// Each snippet taken in is looked into once: its fields are listed at its first place.
void collect_fields(const parsed_template& t,
                    const fill_context& c,
                    std::vector<std::string>& chain,
                    std::set<std::string>& seen,
                    std::set<std::string>& looked_into,
                    std::vector<fill_field>& out) {
    for (const template_part& part : t.parts) {
        if (part.kind == part_kind::input || part.kind == part_kind::choice) {
            if (seen.insert(part.text).second)
                out.push_back(
                    {part.text, part.kind == part_kind::choice, part.default_value, part.choices});
        } else if (part.kind == part_kind::snippet && looked_into.insert(part.text).second) {
            // A snippet that cannot be filled is left out here; filling says why.
            try {
                referenced_snippet s = find_referenced(c, chain, part.text);
                if (!s.fields)
                    continue;
                parsed_template inner = parse_referenced(part.text, s);
                chain.push_back(part.text);
                collect_fields(inner, c, chain, seen, looked_into, out);
                chain.pop_back();
            } catch (const fill_failure&) {
            }
        }
    }
}

}  // namespace

civil_date add_days(const civil_date& date, int days) {
    return civil_from_days(days_from_civil(date.year, date.month, date.day) + days);
}

filled_text fill_template(const parsed_template& t, const fill_context& context) {
    return filler(context).run(t);
}

std::vector<fill_field> list_fill_fields(const parsed_template& t, const fill_context& context) {
    std::vector<std::string> chain{trim(context.caption)};
    std::set<std::string> seen;
    std::set<std::string> looked_into;
    std::vector<fill_field> out;
    collect_fields(t, context, chain, seen, looked_into, out);
    return out;
}

}  // namespace pastrel
