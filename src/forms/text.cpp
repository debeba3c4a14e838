#include "forms/text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "forms/error.h"

namespace pastrel {

std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool is_blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

long to_number(const std::string& text) {
    std::string t = trim(text);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    if (i == t.size())
        raise(err_type_mismatch);
    for (std::size_t j = i; j < t.size(); ++j) {
        if (t[j] < '0' || t[j] > '9')
            raise(err_type_mismatch);
    }
    errno = 0;
    long value = std::strtol(t.c_str(), nullptr, 10);
    // The run time's integers are small; a number that does not fit is as unusable as letters.
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        raise(err_type_mismatch);
    return value;
}

// The second byte's range rules out overlong forms, surrogates and code points past
// U+10FFFF; the others are any continuation byte. A broken character is as long as the
// bytes that could still have begun a valid one, so a byte that is fine on its own is
// looked at again.
std::size_t utf8_sequence_length(const std::string& text, std::size_t pos, std::size_t* broken) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    std::size_t bad = 1;
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t k = 1; k < length; ++k) {
        if (pos + k >= text.size()) {
            bad = text.size() - pos;
            length = 0;
            break;
        }
        unsigned char c = byte(pos + k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
            bad = k;
            length = 0;
            break;
        }
    }
    if (broken)
        *broken = bad;
    return length;
}

char32_t next_char(const std::string& text, std::size_t& pos) {
    std::size_t len = utf8_sequence_length(text, pos);
    if (len == 0) {
        ++pos;
        return 0xFFFD;
    }
    unsigned char lead = static_cast<unsigned char>(text[pos]);
    char32_t c = len == 1 ? lead : lead & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[pos + k]) & 0x3F);
    pos += len;
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t char_count(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) {
        std::size_t len = utf8_sequence_length(text, pos);
        pos += len == 0 ? 1 : len;
    }
    return count;
}

std::string first_chars(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        std::size_t len = utf8_sequence_length(text, pos);
        pos += len == 0 ? 1 : len;
    }
    return text.substr(0, pos);
}

// The breaks are counted as typing counts them, so a text pasted where a line break is an
// LF arrives with as many lines as the same text typed.
std::string lf_line_breaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return out;
}

std::string clean_utf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t len = utf8_sequence_length(text, pos);
        if (len == 0) {
            append_utf8(out, 0xFFFD);
            ++pos;
        } else {
            if (!(len == 1 && text[pos] == '\0'))
                out.append(text, pos, len);
            pos += len;
        }
    }
    return out;
}

// A message that lists names stays short however many there are.
std::string name_first(const std::vector<std::string>& names, std::size_t shown) {
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i)
        list += (i ? ", " : "") + names[i];
    if (names.size() > shown)
        list += " and " + std::to_string(names.size() - shown) + " more";
    return list;
}

}  // namespace pastrel
