#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace pastrel {

class form;
class menu_entry;
class store_backend;

// A native window as the core keeps it: an opaque number, 0 when unset.
struct window_handle {
    std::uintptr_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const window_handle& o) const { return id == o.id; }
    bool operator!=(const window_handle& o) const { return id != o.id; }
};

// One step of typing: a character, a line break or a tab.
struct key_action {
    enum class type { character, enter, tab };
    type what = type::character;
    char32_t ch = 0;
    bool operator==(const key_action& o) const { return what == o.what && ch == o.ch; }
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

enum class tray_picture { normal, alternate };

// What the tray routines hand to the shell: the icon's picture and its tooltip.
enum class tray_op { add, modify, remove };
struct tray_request {
    tray_op op = tray_op::add;
    tray_picture picture = tray_picture::normal;
    std::string tip;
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

// Day and month names of the user's locale.
struct date_names {
    std::vector<std::string> weekdays;      // 7, Sunday first
    std::vector<std::string> months;        // 12
    std::vector<std::string> short_months;  // 12
};
date_names english_date_names();

// Everything the core asks of the operating system and the desktop. Each backend
// (win32, qt, headless) defines make_platform; the core never sees which one it got.
class platform {
  public:
    virtual ~platform() = default;

    virtual store_backend& store() = 0;
    // False when another instance of the program already runs for this user.
    virtual bool acquire_single_instance() = 0;

    // Clipboard (text only).
    virtual bool clipboard_has_text() = 0;
    virtual std::string clipboard_text() = 0;
    // Puts text there, marked as the program's own delivery; false when the clipboard
    // could not be had (another program keeps it open).
    virtual bool set_clipboard_text(const std::string& text) = 0;
    // The text on the clipboard was marked secret by a password manager.
    virtual bool clipboard_is_secret() = 0;
    // The text on the clipboard was put there by this program.
    virtual bool clipboard_is_own() = 0;

    // Windows of other programs.
    virtual window_handle foreground_window() = 0;
    // The shell's desktop, the taskbar, the tray or one of this program's own windows:
    // never a place to type into.
    virtual bool is_desktop(window_handle w) = 0;
    virtual bool is_shell_or_own(window_handle w) = 0;
    // Brings `w` to the front and waits (up to half a second) until it is there.
    virtual bool bring_to_front(window_handle w) = 0;

    // Listens for `key` whichever program is in front and calls on_hotkey when it is pressed;
    // nothing stops listening. False when another program holds the combination.
    virtual bool set_hotkey(const std::optional<hotkey>& key) = 0;

    // Sends the keys to the window that has the keyboard focus; false when the system
    // refused them.
    virtual bool send_keys(const std::vector<key_action>& keys) = 0;

    // Plays a sound file asynchronously; plays nothing when the file cannot be played.
    virtual void play_sound(const std::string& path) = 0;
    virtual void beep() = 0;

    // A modal message box; returns 6 for Yes, 7 for No, 1 for OK.
    virtual int message_box(const std::string& prompt, int buttons, const std::string& title) = 0;
    // The Open dialog; the chosen file's full path, or empty when cancelled.
    virtual std::string open_file_dialog(const std::string& filter, const std::string& title) = 0;

    // Creates the native window of `f` and becomes its view.
    virtual void attach_form(form& f) = 0;
    // Shows `f` modally and returns when it is hidden again.
    virtual void run_modal(form& f) = 0;
    // Opens the popup at the mouse with the visible entries; the chosen one, or null.
    virtual menu_entry* popup_menu(const std::vector<menu_entry*>& entries) = 0;
    virtual void tray(const tray_request& request) = 0;

    // Runs the event loop until quit.
    virtual int run() = 0;
    virtual void quit() = 0;

    virtual std::string program_dir() = 0;
    // A folder only this user can read and write, for temporary files; empty when none can
    // be made.
    virtual std::string private_dir() = 0;
    virtual std::string windows_dir() = 0;
    // The user's plain text editor (notepad on Windows), empty when there is none.
    virtual std::string text_editor() = 0;
    // Starts a program with a window style (3 is maximised with the focus); the started
    // program's main window, once it is up, or unset.
    virtual window_handle start_program(const std::string& path, int style) = 0;
    virtual screen_metrics screen() = 0;
    virtual civil_date today() = 0;
    virtual date_names names() = 0;

    // Events the backend reports to the core.
    std::function<void(int code)> on_tray_message;  // 513 left down, 516 right down, ...
    std::function<void()> on_clipboard_changed;
    std::function<void()> on_foreground_changed;
    std::function<void()> on_tray_recreated;  // the shell restarted: add the icon again
    std::function<void()> on_hotkey;          // the global hotkey was pressed
};

std::unique_ptr<platform> make_platform(int argc, char** argv);

}  // namespace pastrel
