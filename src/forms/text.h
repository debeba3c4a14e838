#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pastrel {

// Removes leading and trailing spaces only; tabs and line breaks stay.
std::string trim(const std::string& text);

// True when the text holds nothing but spaces.
bool is_blank(const std::string& text);

// Decimal text with optional surrounding spaces to a number; anything else raises error 13.
long to_number(const std::string& text);

// Number of characters (UTF-8 code points) in `text`; a stray byte counts as one.
std::size_t char_count(const std::string& text);

// The first `count` characters of `text`, never splitting a UTF-8 sequence.
std::string first_chars(const std::string& text, std::size_t count);

// `text` with every invalid UTF-8 byte replaced by U+FFFD and NUL characters removed.
std::string clean_utf8(const std::string& text);

// `text` with one LF for each line break: a CR LF pair, a lone CR or a lone LF.
std::string lf_line_breaks(const std::string& text);

// The length of the valid UTF-8 character that starts at `text[pos]`, or 0 when none does;
// `broken` then tells how many bytes belong to the broken character (at least one).
std::size_t utf8_sequence_length(const std::string& text,
                                 std::size_t pos,
                                 std::size_t* broken = nullptr);

// Decodes the UTF-8 character at `pos` and moves `pos` past it; invalid bytes give U+FFFD.
char32_t next_char(const std::string& text, std::size_t& pos);

// Appends the UTF-8 form of `c`.
void append_utf8(std::string& out, char32_t c);

// The first `shown` of `names` joined by ", ", followed by " and N more" for the others.
std::string name_first(const std::vector<std::string>& names, std::size_t shown);

}  // namespace pastrel
