#pragma once

#include <string>
#include <vector>

namespace pastrel {

struct screen_metrics {
    int width_twips = 0;
    int height_twips = 0;
    int twips_per_pixel_x = 15;
    int twips_per_pixel_y = 15;
};

struct civil_date {
    int year = 1970;
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int weekday = 4;  // 0 Sunday .. 6 Saturday
};

struct civil_time {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
};

// The local date and time of day, read together so that they never straddle midnight.
struct civil_moment {
    civil_date date;
    civil_time time;
};

// Day and month names of the user's locale.
struct date_names {
    std::vector<std::string> weekdays;      // 7, Sunday first
    std::vector<std::string> months;        // 12
    std::vector<std::string> short_months;  // 12
};
date_names english_date_names();

}  // namespace pastrel
