#pragma once

#include <QKeySequence>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <string>

#include "forms/control.h"

class QListWidget;
class QWidget;

namespace pastrel {

// Where a window of outer size `size` opens for the pointer at `pointer`: its corner at
// the pointer, moved as little as needed to lie inside `area` (the screen's free part).
QPoint position_at_pointer(QPoint pointer, QSize size, QRect area);
// The same for the pointer where it is now, on the screen it is on.
QPoint position_at_pointer(QSize size);

// The combination a key field recorded in the settings' words ("Ctrl+Shift+Insert"); empty
// when it is none the program can listen for (a letter without Ctrl, Alt or Win).
std::string hotkey_of_sequence(const QKeySequence& seq);
// The settings' words as a combination of Qt keys; empty when they name none.
QKeySequence sequence_of_hotkey(const std::string& text);

// Hands the keys that move through a list (and Enter, Escape) to the box's special-key
// handler before the widget takes them; a key the handler took goes no further.
void watch_special_keys(text_box& box, QWidget* w);
// A key field for a text box drawn as one: a click and a combination set the box's text
// through its setter; a combination that is none the program can use leaves it unchanged.
QWidget* make_hotkey_field(text_box& box, QWidget* parent);
// Shows `text` on a key field; false when `w` is no key field.
bool show_hotkey_text(QWidget* w, const std::string& text);

// Draws each row's detail, dimmed, after its text.
void draw_row_details(list_box& list, QListWidget* l);
// Tells the form when its window, still on the screen, loses the activation to another.
void watch_deactivation(form& f, QWidget* window);
// Tells the form nothing more, as its window is about to go.
void stop_watching_deactivation(QWidget* window);
// Runs `exposed` each time the window is on the screen again after it was shown.
void when_exposed(QWidget* window, std::function<void()> exposed);

}  // namespace pastrel
