#pragma once

#include <cstddef>
#include <string>

#include "roles/types.h"

namespace pastrel {

// Formats `date` with a pattern of d, dd, ddd, dddd, m, mm, mmm, mmmm, yy and yyyy; every
// other character is copied. Given a time of day as well, h, hh, n, nn, s and ss give its
// hours, minutes and seconds, and AM/PM (or am/pm) turns the hours to a 12-hour clock.
std::string format_date(const std::string& pattern,
                        const civil_date& date,
                        const date_names& n,
                        const civil_time* time = nullptr);

// Where a pattern for format_date with a time holds a letter that is no code of it, in
// characters from its start; npos when every letter is a code.
std::size_t find_unknown_code(const std::string& pattern);

}  // namespace pastrel
