#pragma once

#include <string>

#include "platform/platform.h"

namespace pastrel {

// Button codes of a message box; they add up.
constexpr int mb_ok = 0;
constexpr int mb_yes_no = 4;
constexpr int mb_critical = 16;
constexpr int mb_information = 64;
constexpr int mb_default_second = 256;
// Answers.
constexpr int answer_ok = 1;
constexpr int answer_yes = 6;
constexpr int answer_no = 7;

extern const char* const application_title;  // "Varnock Pastrel 2.0"

// Shows a message box; a box without a title of its own shows the application title.
int msg_box(platform& plat, const std::string& prompt, int buttons, const std::string& title = "");

}  // namespace pastrel
