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
    // A number that moves whenever the clipboard gets new content, whoever put it there, and
    // stays while the content stays: the same number is the same copy, known without
    // reading it. The marks below (text, secret, own) belong to the content it numbers.
    virtual unsigned long clipboard_generation() = 0;
    virtual bool clipboard_has_text() = 0;
    // True when clipboard_text can answer at once. False when the text has to be read from
    // another program first: the backend reads it then, without holding up the caller, and
    // reports on_clipboard_changed again once it has it.
    virtual bool clipboard_text_ready() = 0;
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
    // `w` is still there (not closed since it was seen).
    virtual bool window_exists(window_handle w) = 0;

    // Listens for `key` whichever program is in front and calls on_hotkey when it is pressed;
    // nothing stops listening. False when another program holds the combination.
    virtual bool set_hotkey(const std::optional<hotkey>& key) = 0;

    // Sends the keys to the window that has the keyboard focus; false when the system
    // refused them.
    virtual bool send_keys(const std::vector<key_action>& keys) = 0;

    // While on, every key the user types in any program is reported through on_typed, as it
    // comes, and nothing of it is kept by the backend. Keys the program sends itself are not
    // reported. Off stops all watching (no hook, no event selection). False when the
    // watcher could not be started.
    virtual bool watch_keyboard(bool on) = 0;
    // The control with the keyboard focus in the window in front takes a password, as far as
    // the system can tell (false where it cannot).
    virtual bool focus_is_password() = 0;
    // Names of the program that owns `w`, to match a list of programs with: the executable's
    // name without ".exe" on Windows, the window's class and instance names on X11; empty
    // when unknown.
    virtual std::vector<std::string> window_program_names(window_handle w) = 0;

    // Paste It. Everything the clipboard holds now, each format of it, and the names of
    // the formats that could not be kept.
    virtual clipboard_content save_clipboard() = 0;
    // Puts saved content back, marked as the program's own so the monitor leaves it alone;
    // empty content empties the clipboard. False when the clipboard could not be had.
    virtual bool restore_clipboard(const clipboard_content& content) = 0;
    // Sends the paste key to the window with the focus (Ctrl+V; Shift+Insert for a terminal
    // on X11) and waits, up to `timeout_ms`, until a program has read the text the clipboard
    // holds; true when it was read.
    virtual bool paste_and_wait(int timeout_ms) = 0;

    // Runs `work` on a thread of its own, then `done` on the user-interface thread. `work`
    // must touch nothing the interface thread uses.
    virtual void run_in_background(std::function<void()> work, std::function<void()> done) = 0;
    // Runs `f` on the interface thread from the event loop, `delay_ms` or a little more from
    // now.
    virtual void run_later(std::function<void()> f, int delay_ms) = 0;
    // Watches the file `path` (empty: none) and calls on_watched_file_changed, on the
    // interface thread, when it is written, appears or disappears.
    virtual void watch_file(const std::string& path) = 0;

    // Plays a sound file asynchronously; plays nothing when the file cannot be played.
    virtual void play_sound(const std::string& path) = 0;
    virtual void beep() = 0;

    // A modal message box; the button the user chose (closed without one: the last button,
    // as Escape gives, or OK for a box with OK alone).
    virtual box_answer message_box(const box_request& box) = 0;
    // Tells the user something without waiting and without taking the focus: a balloon at
    // the tray icon or a desktop notification. False when there is nowhere to show it.
    virtual bool notify(const std::string& title, const std::string& message) = 0;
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
    // Lays out the popup with these entries now, without showing it, so that the next
    // popup_menu with the same entries only has to show it.
    virtual void prepare_popup(const std::vector<popup_item>& items) = 0;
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
    std::function<void()> on_tray_recreated;         // the shell restarted: add the icon again
    std::function<void()> on_hotkey;                 // the global hotkey was pressed
    std::function<void(const typed_key&)> on_typed;  // the keyboard watcher saw a key
    std::function<void()> on_watched_file_changed;
    // The store's file was written (by this program or another); nothing on a store that
    // reports no writes.
    std::function<void()> on_store_written;
    // The session, the system or an uninstaller asked the program to end; it ends as
    // through Exit.
    std::function<void()> on_exit_requested;
};

std::unique_ptr<platform> make_platform(int argc, char** argv);

}  // namespace pastrel
