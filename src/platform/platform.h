#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace pastrel {

class form;
class store_backend;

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

    // A modal message box; the button the user chose (closed without one: the last button,
    // as Escape gives, or OK for a box with OK alone).
    virtual box_answer message_box(const box_request& box) = 0;
    // The Open dialog with its list of file types; the chosen file's full path, or empty
    // when cancelled.
    virtual std::string open_file_dialog(const std::vector<file_filter>& filters,
                                         const std::string& title) = 0;
    // The Save dialog, offering `file_name`, asking before it replaces a file; the chosen
    // full path, or empty when cancelled.
    virtual std::string save_file_dialog(const std::vector<file_filter>& filters,
                                         const std::string& title,
                                         const std::string& file_name) = 0;

    // Creates the native window of `f` and becomes its view.
    virtual void attach_form(form& f) = 0;
    // Shows `f` modally and returns when it is hidden again.
    virtual void run_modal(form& f) = 0;
    // Opens the popup at the mouse; the position of the chosen item, or -1 for none.
    virtual int popup_menu(const std::vector<popup_item>& items) = 0;
    // Adds, changes or removes the tray icon; false when the shell did not take it.
    virtual bool tray(const tray_request& request) = 0;

    // Runs the event loop until quit.
    virtual int run() = 0;
    virtual void quit() = 0;

    virtual std::string program_dir() = 0;
    // A folder only this user can read and write, for temporary files; empty when none can
    // be made.
    virtual std::string private_dir() = 0;
    // The user's plain text editor (notepad on Windows), empty when there is none.
    virtual std::string text_editor() = 0;
    // Starts a program; the started program's main window, once it is up, or unset. The
    // focus is the caller's to give.
    virtual window_handle start_program(const std::string& path, show_mode mode) = 0;
    virtual screen_metrics screen() = 0;
    virtual civil_date today() = 0;
    virtual date_names names() = 0;

    // Events the backend reports to the core.
    std::function<void(tray_click click)> on_tray_click;
    std::function<void()> on_clipboard_changed;
    std::function<void()> on_foreground_changed;
    std::function<void()> on_tray_recreated;  // the shell restarted: add the icon again
    std::function<void()> on_hotkey;          // the global hotkey was pressed
};

std::unique_ptr<platform> make_platform(int argc, char** argv);

}  // namespace pastrel
