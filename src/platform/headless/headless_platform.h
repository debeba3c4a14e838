#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "store/store_backend.h"

namespace pastrel {

// A platform with no desktop: tests script its answers and read what the program did.
class headless_platform : public platform {
  public:
    explicit headless_platform(std::unique_ptr<store_backend> store);
    ~headless_platform() override;

    struct shown_message {
        std::string prompt;
        int buttons;  // the box's button code
        std::string title;
        // Calls to the tray made before the box came up.
        std::size_t tray_calls_before = 0;
    };

    // Scripted answers.
    bool other_instance_running = false;
    std::deque<int> message_answers;       // numbers; when empty, the default button answers
    std::deque<std::string> file_answers;  // when empty, the dialog is cancelled
    // Another program puts `text` on the clipboard (nothing: no text), marked secret or
    // not; the clipboard's generation moves.
    void set_clipboard(std::optional<std::string> text, bool secret = false);
    // The text on the clipboard, if any.
    const std::optional<std::string>& clipboard() const { return clipboard_; }
    // The text is read from its owner later, as from another program on X11: the first
    // clipboard_text_ready of each content posts the read (run_posted runs it), which reports
    // the change again.
    bool read_clipboard_later = false;
    window_handle foreground;
    window_handle desktop{1};
    std::set<std::uintptr_t> shell_windows;
    // Windows closed since they were seen: they no longer exist.
    std::set<std::uintptr_t> closed_windows;
    bool refuse_keys = false;
    // Combinations another program holds: set_hotkey refuses them.
    std::vector<hotkey> taken_hotkeys;
    // Another program keeps the clipboard: every write to it fails.
    bool refuse_clipboard = false;
    // Chooses a line of the popup by its position; -1 dismisses it.
    std::function<int(const std::vector<popup_item>&)> popup_choice;
    // Every tray request fails, as when the shell is not there.
    bool refuse_tray = false;
    // Runs while a modal window is shown; the window closes when it has been hidden.
    std::function<void(form&)> modal_script;
    civil_date date{1997, 3, 14, 5};
    date_names locale_names = english_date_names();
    window_handle started_window;
    // When set, private_dir() answers this folder instead of a fresh private one.
    std::string private_folder;
    // The keyboard watcher cannot be started.
    bool refuse_watch = false;
    // The focused control of the window in front takes a password.
    bool password_focus = false;
    // The program names of windows, by window number.
    std::map<std::uintptr_t, std::vector<std::string>> program_names;
    // Formats the clipboard holds besides its text ("text"), as save_clipboard reports them.
    std::vector<std::pair<std::string, std::string>> clipboard_formats;
    // Formats the clipboard holds that save_clipboard cannot keep.
    std::vector<std::string> clipboard_left_out;
    // No program reads the clipboard after the paste key: paste_and_wait times out.
    bool paste_unread = false;

    // There is no tray to show a balloon at: notify fails.
    bool refuse_notify = false;

    // What the program did.
    std::vector<shown_message> messages;
    std::vector<std::pair<std::string, std::string>> notifications;  // title, message
    std::vector<std::string> file_dialogs;  // title of each Open dialog shown
    std::vector<std::vector<file_filter>> file_filters;
    std::vector<std::string>
        offered_names;  // the file name each Save dialog offered  // the file types of each
    std::vector<key_action> typed;
    std::vector<window_handle> brought_to_front;
    std::vector<std::string> sounds;
    int beeps = 0;
    std::vector<tray_request> tray_calls;
    std::vector<std::vector<std::string>> popups;  // the text of each popup's lines
    // The text of the lines of each popup laid out ahead of a click.
    std::vector<std::vector<std::string>> prepared_popups;
    // The hotkey listened for now, if any.
    std::optional<hotkey> listening;
    std::vector<std::string> modal_forms;
    std::vector<std::string> started_programs;
    std::vector<form*> attached;
    bool single_instance_checked = false;
    bool quit_called = false;
    // The keyboard watcher is on.
    bool watching = false;
    // Calls of clipboard_text: each one reads the whole text.
    int clipboard_reads = 0;
    // The clipboard text at each paste key sent.
    std::vector<std::string> pasted;
    // Each content given back by restore_clipboard.
    std::vector<clipboard_content> restored;
    // The file watched now, if any.
    std::string watched_file;
    // Work handed to run_in_background and not run yet: finish_background() runs it.
    std::deque<std::pair<std::function<void()>, std::function<void()>>> background;
    // Runs every queued background work, then its completion, in order; the number run.
    int finish_background();
    // What run_later was given and has not run yet: run_posted() runs it, in order, as the
    // event loop would once the delays are over; the number run.
    std::deque<std::function<void()>> posted;
    int run_posted();

    store_backend& store() override { return *store_; }
    bool acquire_single_instance() override;
    unsigned long clipboard_generation() override { return clipboard_generation_; }
    bool clipboard_has_text() override { return clipboard_.has_value(); }
    bool clipboard_text_ready() override;
    std::string clipboard_text() override;
    bool set_clipboard_text(const std::string& text) override;
    bool clipboard_is_secret() override { return clipboard_secret_; }
    bool clipboard_is_own() override { return clipboard_own_; }
    window_handle foreground_window() override { return foreground; }
    bool is_desktop(window_handle w) override { return w && w == desktop; }
    bool is_shell_or_own(window_handle w) override;
    bool bring_to_front(window_handle w) override;
    bool window_exists(window_handle w) override { return w && !closed_windows.count(w.id); }
    bool send_keys(const std::vector<key_action>& keys) override;
    bool set_hotkey(const std::optional<hotkey>& key) override;
    bool watch_keyboard(bool on) override;
    bool focus_is_password() override { return password_focus; }
    std::vector<std::string> window_program_names(window_handle w) override;
    clipboard_content save_clipboard() override;
    bool restore_clipboard(const clipboard_content& content) override;
    bool paste_and_wait(int timeout_ms) override;
    void run_in_background(std::function<void()> work, std::function<void()> done) override;
    void run_later(std::function<void()> f, int delay_ms) override {
        (void)delay_ms;
        posted.push_back(std::move(f));
    }
    void watch_file(const std::string& path) override { watched_file = path; }
    void play_sound(const std::string& path) override { sounds.push_back(path); }
    void beep() override { ++beeps; }
    box_answer message_box(const box_request& box) override;
    bool notify(const std::string& title, const std::string& message) override;
    std::string open_file_dialog(const std::vector<file_filter>& filters,
                                 const std::string& title) override;
    std::string save_file_dialog(const std::vector<file_filter>& filters,
                                 const std::string& title,
                                 const std::string& file_name) override;
    void attach_form(form& f) override { attached.push_back(&f); }
    void run_modal(form& f) override;
    int popup_menu(const std::vector<popup_item>& items) override;
    void prepare_popup(const std::vector<popup_item>& items) override;
    bool tray(const tray_request& request) override;
    int run() override { return 0; }
    void quit() override { quit_called = true; }
    std::string program_dir() override;
    std::string private_dir() override;
    std::string text_editor() override { return "notepad"; }
    window_handle start_program(const std::string& path, show_mode mode) override;
    screen_metrics screen() override { return {15360 * 2, 11520 * 2, 15, 15}; }
    civil_date today() override { return date; }
    date_names names() override { return locale_names; }

  private:
    std::unique_ptr<store_backend> store_;
    std::string dir_;
    std::optional<std::string> clipboard_;
    bool clipboard_secret_ = false;
    bool clipboard_own_ = false;
    unsigned long clipboard_generation_ = 0;
    // The generation whose text a later read has fetched.
    unsigned long read_generation_ = 0;
};

}  // namespace pastrel
