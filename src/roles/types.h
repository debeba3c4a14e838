#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pastrel {

// A native window as the core keeps it: an opaque number, 0 when unset.
struct window_handle {
    std::uintptr_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const window_handle& o) const { return id == o.id; }
    bool operator!=(const window_handle& o) const { return id != o.id; }
};

// One step of typing: a character, a line break, a tab, a Backspace that erases the
// character before the caret, or a Left that moves the caret back over one character.
struct key_action {
    enum class type { character, enter, tab, backspace, left };
    type what = type::character;
    char32_t ch = 0;
    bool operator==(const key_action& o) const { return what == o.what && ch == o.ch; }
};

// What the keyboard watcher saw in another program, as the backend read it from the native
// event: a key pressed, with the modifiers held, or an event that is not a key. What it means
// for the abbreviations is decided in the core (expand/key_rule.h).
struct raw_key {
    enum class type {
        character,  // a key that typed `ch` through the layout (a dead key with its letter too)
        backspace,
        enter,
        tab,
        escape,
        left,
        right,
        up,
        down,
        home,
        end,
        page_up,
        page_down,
        delete_key,
        insert,
        function,       // F1, F2, ...: `number`
        other,          // any other key that types no character (Menu, Print, a media key)
        modifier,       // Shift, Ctrl, Alt, AltGr, the Windows key or a lock key, pressed alone
        click,          // a mouse button went down
        front_changed,  // another window came to the front
        unread,         // keys went by that could not be read (too many at once, a held
                        // key's repeats, a sequence that typed several characters at once)
    };
    type what = type::character;
    char32_t ch = 0;  // for a character; on a chord, what the key types without modifiers
    int number = 0;   // for a function key
    // The modifiers held. Those the layout used to type the character are left out (AltGr,
    // which Windows sees as Ctrl and Alt together); Shift is always told.
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool win = false;
    bool operator==(const raw_key& o) const {
        return what == o.what && ch == o.ch && number == o.number && ctrl == o.ctrl &&
               alt == o.alt && shift == o.shift && win == o.win;
    }
};

// What the clipboard held, every format of it, to be given back later. The backend names
// the formats and fills the bytes; the core only keeps the content and hands it back.
struct clipboard_content {
    std::vector<std::pair<std::string, std::string>> formats;  // name, bytes
    // Formats the clipboard held that could not be kept (too large, or their owner did not
    // hand them over in time): giving the content back would lose them.
    std::vector<std::string> left_out;
    bool empty() const { return formats.empty(); }
};

// A key combination that works whichever program is in front.
struct hotkey {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool win = false;  // the Windows key, Super on Linux
    // The key's name: "A".."Z", "0".."9", "F1".."F24", "Space", "Insert", "Delete", "Home",
    // "End", "PageUp", "PageDown", "Up", "Down", "Left", "Right", "Tab", "Enter", or one
    // of the punctuation keys ` - = [ ] \ ; ' , . /
    std::string key;
    bool operator==(const hotkey& o) const {
        return ctrl == o.ctrl && alt == o.alt && shift == o.shift && win == o.win && key == o.key;
    }
};

// How a started program shows its main window.
enum class show_mode { normal, maximised };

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
