#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "command/request.h"
#include "roles/platform.h"
#include "roles/types.h"
#include "store/store_backend.h"

namespace pastrel {

class headless_platform;

// The roles of the headless platform: each answers from, and records into, the scripted
// fields of its headless_platform.
class headless_clipboard : public clipboard {
  public:
    explicit headless_clipboard(headless_platform& p) : p_(p) {}
    unsigned long generation() override;
    bool has_text() override;
    bool text_ready() override;
    std::string text() override;
    bool set_text(const std::string& text) override;
    bool is_secret() override;
    bool is_own() override;
    clipboard_content save() override;
    bool restore(const clipboard_content& content) override;
    bool paste_and_wait(int timeout_ms) override;

  private:
    headless_platform& p_;
};

class headless_desktop : public desktop {
  public:
    explicit headless_desktop(headless_platform& p) : p_(p) {}
    window_handle foreground_window() override;
    bool is_desktop(window_handle w) override;
    bool is_shell_or_own(window_handle w) override;
    bool bring_to_front(window_handle w) override;
    bool window_exists(window_handle w) override;
    bool send_keys(const std::vector<key_action>& keys) override;
    window_handle start_program(const std::string& path, show_mode mode) override;
    bool set_hotkey(const std::optional<hotkey>& key) override;

  private:
    headless_platform& p_;
};

class headless_keyboard_watch : public keyboard_watch {
  public:
    explicit headless_keyboard_watch(headless_platform& p) : p_(p) {}
    bool watch(bool on) override;
    bool focus_is_password() override;
    std::vector<std::string> program_names(window_handle w) override;

  private:
    headless_platform& p_;
};

class headless_user_interface : public user_interface {
  public:
    explicit headless_user_interface(headless_platform& p) : p_(p) {}
    box_answer message_box(const box_request& box) override;
    bool notify(const std::string& title, const std::string& message) override;
    std::string open_file_dialog(const std::vector<file_filter>& filters,
                                 const std::string& title) override;
    std::string save_file_dialog(const std::vector<file_filter>& filters,
                                 const std::string& title,
                                 const std::string& file_name) override;
    void attach_form(form& f) override;
    void run_modal(form& f) override;
    int popup_menu(const std::vector<popup_item>& items) override;
    void prepare_popup(const std::vector<popup_item>& items) override;
    bool tray(const tray_request& request) override;
    screen_metrics screen() override;

  private:
    headless_platform& p_;
};

class headless_system_services : public system_services {
  public:
    explicit headless_system_services(headless_platform& p) : p_(p) {}
    bool acquire_single_instance() override;
    std::string program_dir() override;
    std::string private_dir() override;
    std::string text_editor() override;
    civil_date today() override;
    civil_moment now() override;
    date_names names() override;
    void play_sound(const std::string& path) override;
    void beep() override;
    void run_in_background(std::function<void()> work, std::function<void()> done) override;
    void run_later(std::function<void()> f, int delay_ms) override;
    void watch_file(const std::string& path) override;
    bool open_command_channel() override;
    bool send_to_running(const command& cmd, reply& answer) override;
    int run() override;
    void quit() override;

  private:
    headless_platform& p_;
};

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
    // Another program puts `text` on the clipboard (nothing: no text) in place of all it
    // held, marked secret or not; the clipboard's generation moves and the change is reported.
    void set_clipboard(std::optional<std::string> text, bool secret = false);
    // The text on the clipboard, if any.
    const std::optional<std::string>& clipboard() const { return clipboard_; }
    // The text is read from its owner later, as from another program on X11: the first
    // text_ready of each content posts the read (run_posted runs it), which reports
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
    civil_time time{9, 5, 30};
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
    // Formats the clipboard holds besides its text ("text"), as save reports them.
    std::vector<std::pair<std::string, std::string>> clipboard_formats;
    // Formats the clipboard holds that save cannot keep.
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
    // Each content given back by restore.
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

    // The command channel: whether it was opened (refused when refuse_channel is set), the
    // commands this program sent to a running one and the answer that one gives (none: no
    // program runs). send_request_bytes sends bytes through the channel as another start
    // would; the replies, framed and read back, collect in channel_replies.
    bool refuse_channel = false;
    bool channel_open = false;
    std::vector<command> sent_to_running;
    std::optional<reply> running_answer;
    void send_request_bytes(const std::string& bytes);
    std::vector<reply> channel_replies;

    pastrel::clipboard& clip() override { return clip_; }
    pastrel::desktop& desk() override { return desk_; }
    pastrel::keyboard_watch& keyboard() override { return keyboard_; }
    pastrel::user_interface& ui() override { return ui_; }
    system_services& sys() override { return sys_; }
    store_backend& store() override { return *store_; }

  private:
    friend class headless_clipboard;
    friend class headless_system_services;
    headless_clipboard clip_{*this};
    headless_desktop desk_{*this};
    headless_keyboard_watch keyboard_{*this};
    headless_user_interface ui_{*this};
    headless_system_services sys_{*this};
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
