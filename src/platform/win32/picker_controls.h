#pragma once

#include <windows.h>

#include <string>

#include "forms/control.h"

namespace pastrel {

// The widgets the picker and the Keyboard tab brought in, for the form windows
// (picker_controls.cpp).

// A text box with a special-key handler: the handler sees Up, Down, Page Up, Page Down,
// Home, End, Enter and Escape before the edit does; true with `result` set when the
// message was taken.
bool special_key_message(HWND edit, text_box& box, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

// The common hotkey control of a hotkey field: it shows the box's text, and when it loses
// the focus it shows the box's text again (a combination that was not taken goes).
void attach_hotkey_field(HWND control, text_box& box);
void show_hotkey_field(HWND control, const std::string& text);
// The combination the control holds in the settings' form ("Ctrl+Shift+Insert"); empty
// when it is none the program can listen for.
std::string hotkey_field_text(HWND control);
// The user emptied the control (Backspace, Delete, Space: "None"), as opposed to a
// modifier pressed with its key still to come; true once per clearing.
bool hotkey_field_cleared(HWND control);

// The height of a list box row in this font.
int list_row_height(HWND list, HFONT font);
// Puts the model's rows from `from` on into the list box widget in one pass, its drawing held
// until the end: every row when `from` is 0, else after the rows it shows, which are the
// model's first `from`.
void fill_list_rows(HWND list, const list_box& model, std::size_t from = 0);
// Draws a row of an owner-drawn list box: its text and, dimmed after it, its detail.
void draw_list_row(const DRAWITEMSTRUCT& item, const list_box& model);

}  // namespace pastrel
