#pragma once

#include <string>
#include <vector>

#include "roles/types.h"

namespace pastrel {

class user_interface;

// Button codes of a message box; they add up.
constexpr int mb_ok = 0;
constexpr int mb_yes_no = 4;
constexpr int mb_critical = 16;
constexpr int mb_exclamation = 48;
constexpr int mb_information = 64;
constexpr int mb_default_second = 256;
// Answers.
constexpr int answer_ok = 1;
constexpr int answer_yes = 6;
constexpr int answer_no = 7;

extern const char* const application_title;  // "Varnock Pastrel 2.0"

// The box that a button code describes (buttons + icon + default button); a box without a
// title of its own gets the application title.
box_request decode_box(const std::string& prompt, int buttons, const std::string& title);
// The button code of a box, the inverse of decode_box.
int box_code(const box_request& box);
// The answers of a box's buttons, left to right.
std::vector<box_answer> box_answers(box_buttons buttons);
// An answer as its number (6 Yes, 7 No, 1 OK ...), and back; an unknown number is OK.
int answer_code(box_answer answer);
box_answer answer_of(int code);

// Shows a message box and returns the number of the answer.
int msg_box(user_interface& ui,
            const std::string& prompt,
            int buttons,
            const std::string& title = "");

}  // namespace pastrel
