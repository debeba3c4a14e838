#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pastrel {

// What a snippet whose "Fill in fields" option is on is made of: its plain text and the
// fields written in double braces between it.
enum class part_kind { text, date, time, clipboard, cursor, input, choice, snippet };

struct template_part {
    part_kind kind = part_kind::text;
    // text: the text itself; date and time: the pattern (empty for the usual one, or
    // "short", "long", "iso"); input and choice: the field's name; snippet: the caption.
    std::string text;
    int day_offset = 0;                // date: days after (or before) today
    std::string default_value;         // input: what the field holds until the user types
    std::vector<std::string> choices;  // choice: the fixed list, first the default
    std::size_t position = 0;          // where the field starts, in characters from 0
};

struct parsed_template {
    std::vector<template_part> parts;
};

// Why a template cannot be read: the character where the trouble is (counted from 1) and
// what is wrong there, in words for the user.
struct template_error {
    std::size_t position = 0;
    std::string message;
};

struct template_read {
    bool ok = false;
    parsed_template parsed;
    template_error error;  // when not ok
};

// Reads a template. A field is written {{name}} or {{name:argument}}; \{{ stands for two
// plain braces, and a backslash of its own right before a field is written twice.
template_read parse_template(const std::string& text);

// "At character N: message", for a message box.
std::string describe(const template_error& error);

// The largest offset of a date field, in days either way.
constexpr int max_day_offset = 36600;

}  // namespace pastrel
