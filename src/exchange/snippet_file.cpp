#include "exchange/snippet_file.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "forms/text.h"

namespace pastrel {

namespace {

const char* const format_name = "pastrel-snippets";

snippet_file_read refused(std::string why) {
    snippet_file_read r;
    r.error = std::move(why);
    return r;
}

// Writes `s` as a JSON string. Characters outside ASCII are written as they are; invalid
// bytes, which the program never stores, become U+FFFD rather than ending the export.
void write_string(std::string& out, const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        std::size_t bad = 0;
        std::size_t length = utf8_sequence_length(s, i, &bad);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        const char* escape = c == '"'    ? "\\\""
                             : c == '\\' ? "\\\\"
                             : c == '\b' ? "\\b"
                             : c == '\t' ? "\\t"
                             : c == '\n' ? "\\n"
                             : c == '\f' ? "\\f"
                             : c == '\r' ? "\\r"
                                         : nullptr;
        if (escape)
            out += escape;
        else if (c < 0x20)
            out += std::string("\\u00") + hex[c >> 4] + hex[c & 15];
        else
            out.append(s, i, length);
        i += length;
    }
    out += '"';
}

// What a snippet file's reader keeps of one string member.
struct text_member {
    bool present = false;
    bool is_text = false;
    std::string text;
};

// What the reader keeps of a member that should be true or false.
struct flag_member {
    bool present = false;
    bool is_flag = false;
    bool value = false;
};

struct item_read {
    bool is_object = false;
    text_member caption, text, abbreviation;
    flag_member fields;
};

// What the reader keeps of the document; a member given twice counts with its last value.
struct document_read {
    bool is_object = false;
    text_member format;
    bool has_version = false;
    bool version_is_integer = false;
    // An integer version as written: its sign apart, so that one above the largest signed
    // number stays a (newer) version rather than turning negative.
    bool version_negative = false;
    long long version = 0;
    bool has_list = false;
    bool list_is_array = false;
    std::vector<item_read> items;
};

// A strict reader of JSON text (RFC 8259) in UTF-8, which takes from a snippet file what the
// import needs and checks all the rest, so that any damage anywhere refuses the file. Values
// it does not need are checked without being kept, also when nested deeply.
class json_reader {
  public:
    explicit json_reader(const std::string& bytes) : s_(bytes) {}

    bool read(document_read& doc) {
        // A byte order mark may open the text.
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0)
            at_ = 3;
        skip_space();
        if (peek() == '{') {
            doc.is_object = true;
            if (!read_object(
                    [&](const std::string& key) { return read_document_member(key, doc); }))
                return false;
        } else if (!skip_value()) {
            return false;
        }
        // Nothing but space may follow; a NUL character ends the text, as it does for a
        // reader of C strings.
        skip_space();
        return at_ == s_.size() || s_[at_] == '\0';
    }

  private:
    const std::string& s_;
    std::size_t at_ = 0;

    int peek() const { return at_ < s_.size() ? static_cast<unsigned char>(s_[at_]) : -1; }

    void skip_space() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }

    bool take(char c) {
        skip_space();
        if (peek() != static_cast<unsigned char>(c))
            return false;
        ++at_;
        return true;
    }

    // Reads an object whose opening brace is next, handing each key to `member`, which reads
    // the value.
    template <typename member_fn>
    bool read_object(member_fn member) {
        take('{');
        if (take('}'))
            return true;
        do {
            skip_space();
            std::string key;
            if (!read_string(key) || !take(':'))
                return false;
            skip_space();
            if (!member(key))
                return false;
        } while (take(','));
        return take('}');
    }

    bool read_document_member(const std::string& key, document_read& doc) {
        if (key == "format")
            return read_text(doc.format);
        if (key == "version") {
            doc.has_version = true;
            doc.version_is_integer = false;
            doc.version_negative = peek() == '-';
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return read_number(&doc.version_is_integer, &doc.version);
            return skip_value();
        }
        if (key != "snippets")
            return skip_value();
        doc.has_list = true;
        doc.items.clear();
        doc.list_is_array = peek() == '[';
        if (!doc.list_is_array)
            return skip_value();
        take('[');
        if (take(']'))
            return true;
        do {
            skip_space();
            item_read item;
            item.is_object = peek() == '{';
            bool fine = item.is_object ? read_object([&](const std::string& name) {
                if (name == "fields")
                    return read_flag(item.fields);
                return read_text(name == "caption"        ? item.caption
                                 : name == "text"         ? item.text
                                 : name == "abbreviation" ? item.abbreviation
                                                          : unused_);
            })
                                       : skip_value();
            if (!fine)
                return false;
            doc.items.push_back(std::move(item));
        } while (take(','));
        return take(']');
    }

    text_member unused_;

    // Reads any value into `m`, keeping it when it is text.
    bool read_text(text_member& m) {
        m.present = true;
        m.is_text = peek() == '"';
        m.text.clear();
        return m.is_text ? read_string(m.text) : skip_value();
    }

    // Reads any value into `m`, keeping it when it is true or false.
    bool read_flag(flag_member& m) {
        m.present = true;
        for (bool value : {true, false}) {
            const char* word = value ? "true" : "false";
            std::size_t length = std::char_traits<char>::length(word);
            if (s_.compare(at_, length, word) == 0) {
                at_ += length;
                m.is_flag = true;
                m.value = value;
                return true;
            }
        }
        m.is_flag = false;
        return skip_value();
    }

    // Checks one value of any kind. Nested arrays and objects are followed with a count of
    // the open ones rather than by recursion, so no depth of nesting exhausts the stack.
    bool skip_value() {
        std::vector<char> open;  // '[' or '{' for each container not yet closed
        std::string ignored;
        for (;;) {
            skip_space();
            int c = peek();
            if (c == '[' || c == '{') {
                ++at_;
                open.push_back(static_cast<char>(c));
                skip_space();
                if (peek() == (c == '[' ? ']' : '}')) {
                    ++at_;
                    open.pop_back();
                } else {
                    if (c == '{' && (!read_string(ignored) || !take(':')))
                        return false;
                    continue;
                }
            } else if (c == '"') {
                if (!read_string(ignored))
                    return false;
            } else if (c == 't' || c == 'f' || c == 'n') {
                const char* word = c == 't' ? "true" : c == 'f' ? "false" : "null";
                std::size_t length = std::char_traits<char>::length(word);
                if (s_.compare(at_, length, word) != 0)
                    return false;
                at_ += length;
            } else if (!read_number(nullptr, nullptr)) {
                return false;
            }
            // After a value: the next one of the innermost container, or its end.
            for (;;) {
                if (open.empty())
                    return true;
                if (take(',')) {
                    if (open.back() == '{') {
                        skip_space();
                        if (!read_string(ignored) || !take(':'))
                            return false;
                    }
                    break;
                }
                if (!take(open.back() == '[' ? ']' : '}'))
                    return false;
                open.pop_back();
            }
        }
    }

    // Reads a number. It is an integer when it has neither fraction nor exponent and fits
    // 64 bits (signed, or unsigned when not negative; an unsigned one past the signed range
    // reads as the signed value of its bits); any other is a floating-point number, which
    // must not overflow a double.
    bool read_number(bool* is_integer, long long* value) {
        bool negative = peek() == '-';
        if (negative)
            ++at_;
        auto digit = [&] { return peek() >= '0' && peek() <= '9'; };
        if (!digit())
            return false;
        std::string digits;  // every digit of the integer part and the fraction
        if (peek() == '0')
            digits += s_[at_++];
        else
            while (digit())
                digits += s_[at_++];
        long long point = static_cast<long long>(digits.size());
        bool integer = true;
        if (peek() == '.') {
            ++at_;
            integer = false;
            if (!digit())
                return false;
            while (digit())
                digits += s_[at_++];
        }
        long long exponent = 0;
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            integer = false;
            bool down = peek() == '-';
            if (peek() == '-' || peek() == '+')
                ++at_;
            if (!digit())
                return false;
            while (digit()) {
                exponent = std::min<long long>(exponent * 10 + (s_[at_++] - '0'), 1000000000);
            }
            if (down)
                exponent = -exponent;
        }
        if (integer) {
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (char d : digits) {
                unsigned digit_value = static_cast<unsigned>(d - '0');
                if (magnitude > (UINT64_MAX - digit_value) / 10) {
                    fits = false;
                    break;
                }
                magnitude = magnitude * 10 + digit_value;
            }
            if (negative && magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1)
                fits = false;
            if (fits) {
                if (is_integer)
                    *is_integer = true;
                if (value)
                    *value = static_cast<long long>(negative ? 0 - magnitude : magnitude);
                return true;
            }
        }
        if (is_integer)
            *is_integer = false;
        return fits_double(digits, point + exponent);
    }

    // Whether 0.DIGITS times 10 to the power `scale` rounds to a finite double: it must stay
    // below 2^1024 - 2^970, the halfway point between the largest double and 2^1024, where
    // rounding to even goes up.
    static bool fits_double(const std::string& digits, long long scale) {
        std::size_t first = digits.find_first_not_of('0');
        if (first == std::string::npos)
            return true;
        scale -= static_cast<long long>(first);
        if (scale != 309)
            return scale < 309;
        static const char limit[] =
            "1797693134862315807937289714053034150799341327100378269361737789804449682927647509"
            "4664901797758720709633028641669288791094655554785194040263065748867150582068190890"
            "2000708383676273854845817711531764475730270069855571366959622842914819860834936475"
            "292719074168444365510704342711559699508093042880177904174497792";
        for (std::size_t i = 0; i < sizeof limit - 1; ++i) {
            char d = first + i < digits.size() ? digits[first + i] : '0';
            if (d != limit[i])
                return d < limit[i];
        }
        return false;
    }

    static int hex_value(int c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    }

    bool read_hex4(unsigned& code) {
        code = 0;
        for (int k = 0; k < 4; ++k) {
            int v = hex_value(peek());
            if (v < 0)
                return false;
            code = code * 16 + static_cast<unsigned>(v);
            ++at_;
        }
        return true;
    }

    // Reads a string whose quote is next: its escapes decoded (a surrogate only as a pair),
    // no control character unescaped, and valid UTF-8 throughout.
    bool read_string(std::string& out) {
        if (peek() != '"')
            return false;
        ++at_;
        for (;;) {
            int c = peek();
            if (c < 0x20)  // the end of the text too
                return false;
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\') {
                ++at_;
                int e = peek();
                ++at_;
                const char* plain = "\"\\/bfnrt";
                const char* decoded = "\"\\/\b\f\n\r\t";
                if (e > 0 && e != 'u' &&
                    std::char_traits<char>::find(plain, 8, static_cast<char>(e))) {
                    out += decoded[std::char_traits<char>::find(plain, 8, static_cast<char>(e)) -
                                   plain];
                    continue;
                }
                unsigned code = 0;
                if (e != 'u' || !read_hex4(code) || (code >= 0xDC00 && code <= 0xDFFF))
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    unsigned low = 0;
                    if (peek() != '\\' || (++at_, peek()) != 'u')
                        return false;
                    ++at_;
                    if (!read_hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, static_cast<char32_t>(code));
                continue;
            }
            std::size_t bad = 0;
            std::size_t length = utf8_sequence_length(s_, at_, &bad);
            if (length == 0)
                return false;
            out.append(s_, at_, length);
            at_ += length;
        }
    }
};

// Takes a text member into `out`, without its NUL characters (`had_nul` tells of them).
// Empty when it is fine, else why the snippet is damaged.
std::string take_text_member(text_member& m,
                             const char* name,
                             bool required,
                             std::string& out,
                             bool& had_nul) {
    if (!m.present)
        return required ? std::string("it has no ") + name + "." : std::string();
    if (!m.is_text)
        return std::string("its ") + name + " is not text.";
    out = std::move(m.text);
    std::size_t length = out.size();
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    had_nul = had_nul || out.size() != length;
    return std::string();
}

// Empty when the item is a usable snippet, else why it is damaged. Version 1 had no fields
// mark: a member of that name there is one the format did not know, and is passed over.
std::string take_item(item_read& item, unsigned long long version, snippet& s, bool& had_nul) {
    if (!item.is_object)
        return "it is not a snippet (a caption and a text).";
    for (auto [member, name, out, required] :
         {std::make_tuple(&item.caption, "caption", &s.caption, true),
          std::make_tuple(&item.text, "text", &s.text, true),
          std::make_tuple(&item.abbreviation, "abbreviation", &s.abbreviation, false)}) {
        std::string why = take_text_member(*member, name, required, *out, had_nul);
        if (!why.empty())
            return why;
    }
    if (version >= 2) {
        if (item.fields.present && !item.fields.is_flag)
            return "its fields mark is neither true nor false.";
        s.fields = item.fields.value;
    }
    // A blank caption would make a hole that no list or menu shows.
    if (s.caption.find_first_not_of(' ') == std::string::npos)
        return "its caption is blank.";
    return std::string();
}

}  // namespace

// The layout is fixed: two spaces of indent, and the members of each object in the order of
// their names.
std::string write_snippet_file(const std::vector<snippet>& snippets) {
    bool any_fields =
        std::any_of(snippets.begin(), snippets.end(), [](const snippet& s) { return s.fields; });
    std::string out = "{\n  \"format\": ";
    write_string(out, format_name);
    out += ",\n  \"snippets\": [";
    for (std::size_t i = 0; i < snippets.size(); ++i) {
        const snippet& s = snippets[i];
        out += i == 0 ? "\n    {\n" : ",\n    {\n";
        if (!s.abbreviation.empty()) {
            out += "      \"abbreviation\": ";
            write_string(out, s.abbreviation);
            out += ",\n";
        }
        out += "      \"caption\": ";
        write_string(out, s.caption);
        out += ",\n";
        if (s.fields)
            out += "      \"fields\": true,\n";
        out += "      \"text\": ";
        write_string(out, s.text);
        out += "\n    }";
    }
    out += snippets.empty() ? "]" : "\n  ]";
    // A file without templates keeps the first version, which every earlier program reads;
    // one with them is refused there rather than read as plain texts.
    int version = any_fields ? snippet_file_version : 1;
    out += ",\n  \"version\": " + std::to_string(version) + "\n}\n";
    return out;
}

snippet_file_read read_snippet_file(const std::string& bytes) {
    if (bytes.size() > snippet_file_limit)
        return refused("The file is larger than 50 MB, too large for a snippet file.");
    document_read doc;
    if (!json_reader(bytes).read(doc))
        return refused("The file is not a snippet file: it is not valid JSON text in UTF-8.");
    if (!doc.is_object || !doc.format.is_text || doc.format.text != format_name)
        return refused("The file is not a Pastrel snippet file.");
    unsigned long long version = static_cast<unsigned long long>(doc.version);
    if (!doc.has_version || !doc.version_is_integer || doc.version_negative || version < 1)
        return refused("The file is not a Pastrel snippet file: it has no format version.");
    if (version > snippet_file_version)
        return refused("The file was written by a newer Pastrel (format version " +
                       std::to_string(version) + "); this version reads format version " +
                       std::to_string(snippet_file_version) + ".");
    if (!doc.has_list || !doc.list_is_array)
        return refused("The file is not a Pastrel snippet file: it holds no list of snippets.");

    snippet_file_read r;
    r.snippets.reserve(doc.items.size());
    for (std::size_t i = 0; i < doc.items.size(); ++i) {
        snippet s;
        bool had_nul = false;
        std::string why = take_item(doc.items[i], version, s, had_nul);
        if (!why.empty())
            return refused("Snippet " + std::to_string(i + 1) + " of the file is damaged: " + why);
        if (had_nul)
            r.nul_removed.push_back(r.snippets.size());
        r.snippets.push_back(std::move(s));
    }
    r.ok = true;
    return r;
}

}  // namespace pastrel
