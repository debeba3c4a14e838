#pragma once

#include <string>
#include <vector>

#include "forms/control.h"
#include "roles/types.h"

namespace pastrel {

// The rules both views of the forms follow, so each backend only draws and makes native
// calls.

// The popup's lines for `entries`, the hidden ones left out; `shown` gets the entry of each
// line, so a chosen line's position finds its entry.
std::vector<popup_item> popup_items(const std::vector<menu_entry*>& entries,
                                    std::vector<menu_entry*>& shown);

// The Open dialog's filter text, description and patterns in turn between bars ("Wav Files
// (*.wav) | *.wav"), as its list of file types: the spaces beside each bar belong to
// neither, several patterns are split at ";", and a description without its patterns is
// dropped.
std::vector<file_filter> parse_file_filter(const std::string& filter);

// Twips (1/1440 inch) to pixels at `dpi`, to the nearest pixel (halves away from zero).
int twips_to_pixels(int twips, double dpi);

struct pixel_rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const pixel_rect& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

// A control's rectangle from the form's client corner: its Left and Top count from its
// parent's corner (a frame's or the tab control's), so the parents' are added.
twips_rect absolute_twips(const control& c);
// The same in pixels of the client area. Both edges are converted, so controls that touch
// in twips touch on the screen too; a widget inside another subtracts its parent's corner.
pixel_rect client_pixels(const control& c, double dpi_x, double dpi_y);

// Where a window `width` by `height` pixels opens at the pointer: its top left corner at
// the pointer, moved in so that it lies inside `area` (the pointer screen's work area).
pixel_rect place_at_pointer(int x, int y, int width, int height, const pixel_rect& area);

// Which way the popup opens from the pointer at (x, y): towards the side of `area` with more
// room on each axis, so that its nearest corner is beside the pointer and no entry is under
// it (the second click of a double click on the icon then chooses nothing).
struct popup_direction {
    bool leftwards = false;
    bool upwards = false;
};
popup_direction popup_direction_at(int x, int y, const pixel_rect& area);
// The popup `width` by `height` so placed: beside the pointer (one pixel off it on the
// sides it opens from), and inside `area` where it is larger than the room there.
pixel_rect place_popup(int x, int y, int width, int height, const pixel_rect& area);

// The controls the Tab key visits, in the form's Tab order (not the drawing order).
std::vector<control*> tab_order(const form& f);

// A window opens at its design position when it has one, else in the middle of the screen.
bool has_design_position(const form& f);

// The native timer runs only while the timer is on and its handler has work for the
// ticks, every `native_interval` milliseconds.
bool native_timer_runs(const timer& t);
int native_interval(const timer& t);

struct font_choice {
    std::string family;
    double points = 0;
    bool bold = false;
};
// The design font of the forms, "MS Sans Serif" at 8.25 points.
font_choice form_font();
// The font a control is drawn with: the tab control's own for its tabs, the form font in
// bold for a bold label, the form font otherwise.
font_choice font_of(const control& c);

// How a text box looks: a read-only look is a field to read, not to edit.
struct text_look {
    bool framed = true;          // sunken border
    bool centred = false;        // text in the middle, without margins
    bool arrow_pointer = false;  // the arrow over it, not the text cursor
    bool grey = false;           // drawn on the grey of read_only_grey
};
text_look look_of(const text_box& t);
constexpr int read_only_grey = 192;  // red, green and blue alike

}  // namespace pastrel
