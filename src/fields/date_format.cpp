#include "fields/date_format.h"

#include <vector>

#include "forms/text.h"

namespace pastrel {

namespace {

std::string two_digits(int n) {
    n %= 100;
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

std::string pick(const std::vector<std::string>& names, int i) {
    return i >= 0 && i < static_cast<int>(names.size()) ? names[i] : std::string();
}

// The 12-hour clock's marker, in either case as written.
bool is_am_pm(const std::string& pattern, std::size_t at) {
    return pattern.compare(at, 5, "AM/PM") == 0 || pattern.compare(at, 5, "am/pm") == 0;
}

bool has_am_pm(const std::string& pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (is_am_pm(pattern, i))
            return true;
    }
    return false;
}

// One number of the time: without a leading zero for a single letter, two digits else.
std::string time_part(int value, std::size_t run) {
    return run == 1 ? std::to_string(value) : two_digits(value);
}

}  // namespace

// Without a time the time codes are ordinary characters, as they always were for the date
// formats of the menu.
std::string format_date(const std::string& pattern,
                        const civil_date& date,
                        const date_names& n,
                        const civil_time* time) {
    bool twelve_hours = time && has_am_pm(pattern);
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        if (time && is_am_pm(pattern, i)) {
            bool upper = pattern[i] == 'A';
            out += time->hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        char c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        if (c == 'd') {
            if (run == 1)
                out += std::to_string(date.day);
            else if (run == 2)
                out += two_digits(date.day);
            else if (run == 3)
                out += first_chars(pick(n.weekdays, date.weekday), 3);
            else
                out += pick(n.weekdays, date.weekday);
        } else if (c == 'm') {
            if (run == 1)
                out += std::to_string(date.month);
            else if (run == 2)
                out += two_digits(date.month);
            else if (run == 3)
                out += pick(n.short_months, date.month - 1);
            else
                out += pick(n.months, date.month - 1);
        } else if (c == 'y') {
            out += run >= 3 ? std::to_string(date.year) : two_digits(date.year);
        } else if (time && c == 'h') {
            int hour = twelve_hours ? (time->hour + 11) % 12 + 1 : time->hour;
            out += time_part(hour, run);
        } else if (time && c == 'n') {
            out += time_part(time->minute, run);
        } else if (time && c == 's') {
            out += time_part(time->second, run);
        } else {
            out.append(run, c);
        }
        i += run;
    }
    return out;
}

std::size_t find_unknown_code(const std::string& pattern) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        if (is_am_pm(pattern, i)) {
            i += 5;
            chars += 5;
            continue;
        }
        char c = pattern[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter && c != 'd' && c != 'm' && c != 'y' && c != 'h' && c != 'n' && c != 's')
            return chars;
        next_char(pattern, i);
        ++chars;
    }
    return std::string::npos;
}

}  // namespace pastrel
