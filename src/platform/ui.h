#pragma once

#include <string>
#include <vector>

namespace pastrel {

enum class tray_picture { normal, alternate };

// What the tray routines hand to the shell: the icon's picture and its tooltip.
enum class tray_op { add, modify, remove };
struct tray_request {
    tray_op op = tray_op::add;
    tray_picture picture = tray_picture::normal;
    std::string tip;
};

// A click on the tray icon as the backend saw it.
enum class tray_click { left_down, right_down, left_double };

// A message box: its buttons, left to right, its icon and the button that answers Enter.
enum class box_buttons { ok, ok_cancel, abort_retry_ignore, yes_no_cancel, yes_no, retry_cancel };
enum class box_icon { none, critical, question, warning, information };
enum class box_answer { ok, cancel, abort, retry, ignore, yes, no };
struct box_request {
    std::string prompt;
    std::string title;
    box_buttons buttons = box_buttons::ok;
    box_icon icon = box_icon::none;
    int default_button = 0;  // 0 for the first button, 1 the second, 2 the third
};

// One line of the Open dialog's type list: "Wav Files (*.wav)" with its patterns ("*.wav").
struct file_filter {
    std::string description;
    std::vector<std::string> patterns;
    bool operator==(const file_filter& o) const {
        return description == o.description && patterns == o.patterns;
    }
};

// One line of the popup menu, ready to draw: the text as the toolkit takes it ("&" marks an
// access key, "&&" an ampersand), or a separator.
struct popup_item {
    std::string text;
    bool separator = false;
    bool bold = false;  // the default entry
    bool enabled = true;
    bool operator==(const popup_item& o) const {
        return text == o.text && separator == o.separator && bold == o.bold && enabled == o.enabled;
    }
};

}  // namespace pastrel
