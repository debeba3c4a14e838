#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "roles/platform.h"
#include "store/store_backend.h"
#include "win32/handles.h"

namespace pastrel {

class form_window;
struct file_watch;

// The start-up's message when the program's windows cannot be made.
std::string window_failure_message(unsigned long error);

// Names other programs (and the end-to-end tests) can find the program by.
constexpr const wchar_t* tray_window_class = L"Pastrel.Tray";
constexpr const wchar_t* form_window_class = L"Pastrel.Form";
constexpr const wchar_t* single_instance_name = L"Local\\Varnock.Pastrel.SingleInstance";
constexpr const wchar_t* own_clipboard_format = L"Varnock.Pastrel.Delivery";
// A movable memory block holding a copy of `bytes`, as the clipboard takes its data; null
// when the memory could not be had (clipboard.cpp).
HGLOBAL copy_to_global(const void* bytes, std::size_t size);
// Releases (marked as the program's own input) of every modifier that is held, or that the
// thread of the window in front still counts as held (desktop.cpp).
std::vector<INPUT> modifier_releases();
// The tray icon's notifications arrive on this message of the program's own.
constexpr UINT tray_callback_message = WM_APP + 1;
// A background work has ended: its completion runs (background.cpp).
constexpr UINT background_done_message = WM_APP + 20;
// The watched file changed; the message's number is the watch's.
constexpr UINT watched_file_message = WM_APP + 21;
// Something under the program's registry key was written, by this program or another.
constexpr UINT store_written_message = WM_APP + 22;
constexpr UINT tray_icon_id = 1;
// The one hotkey of the program, on its hidden window.
constexpr int hotkey_id = 1;
// The keyboard watcher's hooks post this to the hidden window when they noted an event.
constexpr UINT watch_message = WM_APP + 3;
// Every event the program sends with SendInput carries this in dwExtraInfo, so the keyboard
// watcher can tell the program's own typing from the user's.
constexpr ULONG_PTR own_input_mark = 0x50415354;  // "PAST"
// Sent to the hidden window, this registered message is answered with 1 while the keyboard
// watcher's hooks are in place and 0 otherwise, so a look from outside can tell.
constexpr const wchar_t* watch_query_name = L"Varnock.Pastrel.KeyboardWatched";
// Resource numbers of the two icon pictures.
constexpr int normal_icon_resource = 1;
constexpr int alternate_icon_resource = 2;
// How long start_program waits for the started program's window.
constexpr unsigned start_wait_ms = 10000;
// Without the clipboard listener, the clipboard's sequence number is looked at this often.
constexpr UINT clipboard_check_ms = 250;
constexpr UINT_PTR clipboard_check_timer = 1;
// Where the system reports no change of the window in front (Wine), the window in front is
// looked at this often while the user types, and until this long after the last key.
constexpr UINT front_check_ms = 100;
constexpr ULONGLONG front_check_after_key_ms = 10000;
constexpr UINT_PTR front_check_timer = 2;
// The timers of run_later are numbered from here on.
constexpr UINT_PTR first_later_timer = 100;

// Runs `f` on a thread of its own that nobody waits for; false, with `f` not run, when the
// system gave no thread (background.cpp).
bool start_thread(std::function<void()> f);
// Waits a little for the replies of the command channel still being written, so that the
// --quit that ended the program hears so (command_channel.cpp).
void finish_command_replies();

class win32_platform;

// The roles of the Windows desktop, one file each; the state they share is their
// win32_platform's.
class win32_clipboard final : public clipboard {
  public:
    explicit win32_clipboard(win32_platform& p) : p_(p) {}
    unsigned long generation() override;
    bool has_text() override;
    // The text is read on demand, from the clipboard the system holds.
    bool text_ready() override { return true; }
    std::string text() override;
    bool set_text(const std::string& text) override;
    bool is_secret() override;
    bool is_own() override;
    clipboard_content save() override;
    bool restore(const clipboard_content& content) override;
    bool paste_and_wait(int timeout_ms) override;

  private:
    win32_platform& p_;
};

class win32_desktop final : public desktop {
  public:
    explicit win32_desktop(win32_platform& p) : p_(p) {}
    window_handle foreground_window() override;
    bool is_desktop(window_handle w) override;
    bool is_shell_or_own(window_handle w) override;
    bool bring_to_front(window_handle w) override;
    bool window_exists(window_handle w) override;
    bool send_keys(const std::vector<key_action>& keys) override;
    window_handle start_program(const std::string& path, show_mode mode) override;
    bool set_hotkey(const std::optional<hotkey>& key) override;

  private:
    win32_platform& p_;
};

class win32_keyboard_watch final : public keyboard_watch {
  public:
    explicit win32_keyboard_watch(win32_platform& p) : p_(p) {}
    bool watch(bool on) override;
    bool focus_is_password() override;
    std::vector<std::string> program_names(window_handle w) override;

  private:
    win32_platform& p_;
};

class win32_user_interface final : public user_interface {
  public:
    explicit win32_user_interface(win32_platform& p) : p_(p) {}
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
    // The Win32 popup is made when it opens; nothing is laid out ahead.
    void prepare_popup(const std::vector<popup_item>&) override {}
    bool tray(const tray_request& request) override;
    screen_metrics screen() override;

  private:
    win32_platform& p_;
};

class win32_system_services final : public system_services {
  public:
    explicit win32_system_services(win32_platform& p) : p_(p) {}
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
    bool open_command_channel() override;  // command_channel.cpp
    bool send_to_running(const command& cmd, reply& answer) override;
    int run() override;
    void quit() override;

  private:
    win32_platform& p_;
};

// The Windows desktop: a hidden top-level window hosts the tray icon, the popup menu and
// the clipboard listener; each form gets a window of its own (form_window.cpp). It holds
// what its roles share and hands them out.
class win32_platform final : public platform {
  public:
    explicit win32_platform(HINSTANCE instance);
    ~win32_platform() override;

    pastrel::clipboard& clip() override { return clipboard_role_; }
    pastrel::desktop& desk() override { return desktop_role_; }
    pastrel::keyboard_watch& keyboard() override { return keyboard_role_; }
    pastrel::user_interface& ui() override { return ui_role_; }
    system_services& sys() override { return system_role_; }
    store_backend& store() override { return *store_; }

    HINSTANCE instance() const { return instance_; }
    HWND tray_window() const { return tray_hwnd_; }
    // The keyboard watcher's hooks are in place (keyboard_watch.cpp).
    bool keyboard_watched() const;
    // The program's icon at a size, from its resources.
    HICON icon(int resource, int size);
    // Runs one message through the forms' keyboard handling and the window procedures.
    void dispatch(MSG& msg);
    // An error raised inside a window procedure cannot unwind through the system's frames:
    // it is kept there and raised again once the message has been dispatched.
    void keep_error(std::exception_ptr e) {
        if (!pending_error_)
            pending_error_ = e;
    }
    void raise_kept_error();
    // Keeps the exception being handled, on the one platform of the process, from code that
    // knows no platform object (a control's handler run from a window procedure).
    static void keep_current_error();
    // The form window that is shown and owns nothing modal above it, for message boxes.
    HWND active_owner() const;

  private:
    friend class win32_clipboard;
    friend class win32_desktop;
    friend class win32_keyboard_watch;
    friend class win32_user_interface;
    friend class win32_system_services;

    // The Open dialog, or the Save dialog offering *save_name.
    std::string file_dialog(const std::vector<file_filter>& filters,
                            const std::string& title,
                            const std::string* save_name);
    static LRESULT CALLBACK tray_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static void CALLBACK on_win_event(HWINEVENTHOOK hook,
                                      DWORD event,
                                      HWND hwnd,
                                      LONG object,
                                      LONG child,
                                      DWORD thread,
                                      DWORD time);
    LRESULT handle_tray_window(UINT msg, WPARAM wp, LPARAM lp);
    void create_tray_window();
    void close_down();
    clipboard_session open_clipboard();
    // Renders the text that Paste It offers on request (clipboard.cpp); true when it took `msg`.
    bool handle_paste_message(UINT msg, WPARAM wp);
    void check_clipboard_sequence();
    // Turns what the keyboard watcher's hooks noted into on_typed reports (keyboard_watch.cpp).
    void read_watched_keys();

    HINSTANCE instance_;
    std::unique_ptr<store_backend> store_;
    unique_handle instance_mutex_;
    HWND tray_hwnd_ = nullptr;
    UINT taskbar_created_ = 0;
    UINT own_format_ = 0;
    // Paste It's text, offered on request until a program reads it (clipboard.cpp).
    std::wstring paste_text_;
    bool paste_pending_ = false;
    bool paste_rendered_ = false;
    // The clipboard's sequence number right after Paste It gave the user's content back.
    DWORD restored_sequence_ = 0;
    UINT watch_query_ = 0;
    HWINEVENTHOOK foreground_hook_ = nullptr;
    // The clipboard listener was refused: a timer looks at the sequence number instead.
    bool clipboard_polled_ = false;
    // The sequence number of the last change looked at, reported or not.
    DWORD clipboard_sequence_ = 0;
    // The foreground window last reported through on_foreground_changed.
    HWND reported_foreground_ = nullptr;
    // The last foreground window foreground_window handed out that is a place to type.
    HWND seen_front_ = nullptr;
    void report_foreground(HWND front, bool always = false);
    // The foreground hook has reported a change: it works, and no look is needed.
    bool foreground_events_seen_ = false;
    ULONGLONG last_key_tick_ = 0;
    // The look's timer runs; it is started once, not again with every key, which would
    // push its first tick back for as long as keys come faster than it.
    bool front_check_on_ = false;
    void stop_front_check();
    // While keys come and the hook has reported nothing, the timer looks at the window in
    // front (keyboard_watch.cpp).
    void watch_front_while_typing();
    void check_front_window();
    // WM_HOTKEY: the hotkey's handler runs with the window that was in front kept.
    void hotkey_pressed();
    // Hands the hotkey to the event loop again, as if it had just been pressed.
    void press_hotkey_later();
    bool hotkey_registered_ = false;
    // While the popup menu is open; the hotkey was pressed meanwhile.
    bool in_popup_ = false;
    bool hotkey_after_popup_ = false;
    // While the hotkey's handler runs: the window in front when the key was pressed.
    HWND hotkey_front_ = nullptr;
    // While the keyboard watcher reports a key (keyboard_watch.cpp).
    bool reporting_typed_ = false;
    bool tray_shown_ = false;
    std::map<std::pair<int, int>, HICON> icons_;
    std::vector<std::unique_ptr<form_window>> forms_;
    int modal_depth_ = 0;
    // The wave file playing, which the system reads from this memory while it plays.
    std::vector<char> sound_;
    std::exception_ptr pending_error_;
    // background.cpp: the messages of background work and of the file watch, which runs on
    // a thread of its own; a change of the watched file moves the number.
    bool handle_background(UINT msg, WPARAM wp, LPARAM lp);
    // Ends the file watch; background work that ends later runs no completion.
    void stop_background();
    void stop_file_watch();
    bool background_stopped_ = false;
    // What run_later was given, by the number of the timer that runs it.
    std::map<UINT_PTR, std::function<void()>> later_;
    UINT_PTR next_later_ = first_later_timer;
    std::shared_ptr<file_watch> file_watch_;
    WPARAM watch_number_ = 0;
    // The watch of the program's registry key, from the first turn of the event loop on
    // (start-up has written the key by then).
    void start_store_watch();
    std::shared_ptr<file_watch> store_watch_;

    win32_clipboard clipboard_role_{*this};
    win32_desktop desktop_role_{*this};
    win32_keyboard_watch keyboard_role_{*this};
    win32_user_interface ui_role_{*this};
    win32_system_services system_role_{*this};
};

}  // namespace pastrel
