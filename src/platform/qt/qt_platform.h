#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <exception>
#include <map>
#include <memory>

#include "platform/qt/paths.h"
#include "platform/qt/wl_clipboard.h"
#include "platform/qt/wl_session.h"
#include "platform/qt/x11_clipboard.h"
#include "platform/qt/x11_desktop.h"
#include "platform/qt/x11_hotkey.h"
#include "roles/platform.h"
#include "store/store_backend.h"

class QAction;
class QApplication;
class QMenu;
class QSystemTrayIcon;
class QSocketNotifier;
class QTimer;

namespace pastrel {

class atspi_focus;
class form_window;
class x11_watch;
struct qt_file_watch;

// The Open dialog's file types in Qt's form ("Wav Files (*.wav)"), one line each.
QString qt_file_filter(const std::vector<file_filter>& filters);
// Where a popup of size `menu` opens for the pointer at `pointer` (top-left corner, screen
// pixels): beside the pointer, towards the middle of the screen, never over the pointer
// while it fits.
QPoint popup_position(QPoint pointer, QSize menu);

// From now on a background work that ends drops its completion (system_services.cpp).
void close_background_gate();
// From now on no command reaches the program, and the socket at `path` goes; the replies in
// hand are written first (command_channel.cpp).
void close_command_channel(const std::string& path);

class qt_platform;

// The roles of the Linux desktop, one file each; the state they share is their
// qt_platform's.
class qt_clipboard final : public clipboard {
  public:
    explicit qt_clipboard(qt_platform& p) : p_(p) {}
    unsigned long generation() override;
    bool has_text() override;
    bool text_ready() override;
    std::string text() override;
    bool set_text(const std::string& text) override;
    bool set_paste_text(const std::string& text) override;
    bool is_secret() override;
    bool is_own() override;
    clipboard_content save() override;
    bool restore(const clipboard_content& content) override;
    bool paste_and_wait(int timeout_ms) override;

  private:
    bool paste_and_wait_wl(int timeout_ms);
    qt_platform& p_;
};

class qt_desktop final : public desktop {
  public:
    explicit qt_desktop(qt_platform& p) : p_(p) {}
    window_handle foreground_window() override;
    bool is_desktop(window_handle w) override;
    bool is_shell_or_own(window_handle w) override;
    bool bring_to_front(window_handle w) override;
    bool window_exists(window_handle w) override;
    bool send_keys(const std::vector<key_action>& keys) override;
    window_handle start_program(const std::string& path, show_mode mode) override;
    bool set_hotkey(const std::optional<hotkey>& key) override;

  private:
    qt_platform& p_;
};

class qt_keyboard_watch final : public keyboard_watch {
  public:
    explicit qt_keyboard_watch(qt_platform& p) : p_(p) {}
    bool watch(bool on) override;
    bool focus_is_password() override;
    std::vector<std::string> program_names(window_handle w) override;

  private:
    qt_platform& p_;
};

class qt_user_interface final : public user_interface {
  public:
    explicit qt_user_interface(qt_platform& p) : p_(p) {}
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
    qt_platform& p_;
};

class qt_system_services final : public system_services {
  public:
    explicit qt_system_services(qt_platform& p) : p_(p) {}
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
    qt_platform& p_;
};

// The Linux desktop: Qt Widgets for the windows, the tray, the clipboard and the dialogs;
// X11 for the other programs' windows and for typing. It holds what its roles share and
// hands them out.
class qt_platform : public QObject, public platform {
  public:
    qt_platform(int& argc, char** argv);
    ~qt_platform() override;

    pastrel::clipboard& clip() override { return clipboard_role_; }
    pastrel::desktop& desk() override { return desktop_role_; }
    pastrel::keyboard_watch& keyboard() override { return keyboard_role_; }
    pastrel::user_interface& ui() override { return ui_role_; }
    system_services& sys() override { return system_role_; }
    store_backend& store() override;

    // The view of an attached form, for tests.
    form_window* view_of(const form& f);
    QSystemTrayIcon* tray_icon() const { return tray_; }

    // An error that reached the event loop: kept, and every loop is left so that run()
    // raises it again; the program then ends with its message.
    void keep_error(std::exception_ptr e);
    // Raises a kept error, after a nested loop (a modal box or window) has been left.
    void raise_kept_error();

  private:
    friend class qt_clipboard;
    friend class qt_desktop;
    friend class qt_keyboard_watch;
    friend class qt_user_interface;
    friend class qt_system_services;

    void watch_desktop();
    void watch_clipboard();
    window_handle start_and_wait(const std::string& path);
    void clipboard_moved();
    void took_clipboard(const clip_snapshot& snap);
    void report_clipboard_change();
    clip_snapshot local_clipboard() const;
    std::set<std::uintptr_t> own_windows();

    int& argc_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<store_backend> store_;
    std::exception_ptr pending_error_;
    // What the clipboard holds, kept up to date off the event loop's thread: the reads that
    // the monitor makes answer from here and never wait on another program. Its generation
    // is that of the newest change whose offer has been read.
    std::unique_ptr<x11_clipboard_reader> clip_reader_;
    clip_snapshot clip_;
    unsigned clip_generation_ = 0;
    unsigned first_read_ = 0;
    instance_lock lock_;
    x11_desktop desktop_;
    QSocketNotifier* x11_notifier_ = nullptr;
    QTimer* focus_poll_ = nullptr;
    window_handle last_active_;
    QIcon tray_picture_icon(tray_picture picture);
    QIcon window_icon();

    QIcon normal_icon_;
    QIcon alternate_icon_;
    QIcon window_icon_;
    QSystemTrayIcon* tray_ = nullptr;
    tray_picture tray_picture_ = tray_picture::normal;
    // The sound module, loaded on the first sound.
    bool sound_tried_ = false;
    void (*play_)(const char* path) = nullptr;
    QTimer* spare_keys_timer_ = nullptr;
    QSocketNotifier* spare_keys_notifier_ = nullptr;
    void release_spare_keys();
    // SIGTERM, SIGINT and SIGHUP end the program as Exit does (qt_signals.cpp).
    void watch_end_signals();
    void stop_end_signals();
    QSocketNotifier* end_notifier_ = nullptr;
    bool quitting_ = false;
    std::map<const form*, std::unique_ptr<form_window>> views_;
    // The popup kept between opens, its entries and the action of each (separators
    // included); destroyed before the application.
    std::unique_ptr<QMenu> popup_;
    std::vector<popup_item> popup_items_;
    std::vector<QAction*> popup_actions_;
    void update_popup(const std::vector<popup_item>& items);
    QAction* make_popup_action(const popup_item& item);
    // The store's folder, watched for writes to its file (qt_platform.cpp).
    void watch_store(const std::string& path);
    QSocketNotifier* store_notifier_ = nullptr;
    int store_watch_fd_ = -1;
    // Paste It put the text on the primary selection too, for a terminal (clipboard.cpp).
    bool paste_primary_ = false;
    // The global hotkey (desktop.cpp).
    void watch_hotkey();
    void activate_when_shown(form_window& view);
    std::unique_ptr<x11_hotkey> hotkey_;
    QSocketNotifier* hotkey_notifier_ = nullptr;
    // The socket of the command channel, while it is open.
    std::string channel_path_;
    // The compositor of a Wayland session, for the native windows that X11 does not see
    // (desktop.cpp); null outside one.
    void watch_wayland();
    bool native_front();
    std::unique_ptr<wl_session> wl_;
    // The session's clipboard, where the compositor lets it be used (clipboard.cpp).
    std::unique_ptr<wl_clipboard> wl_clip_;
    QSocketNotifier* wl_notifier_ = nullptr;
    // The watched file and its folder (system_services.cpp); what the file looked like when
    // last reported.
    std::shared_ptr<qt_file_watch> file_watch_;
    void stop_file_watch();  // system_services.cpp
    // The keyboard watcher, while it is on (keyboard_watch.cpp), and the window the typing
    // connection marks the program's own keys on.
    std::shared_ptr<x11_watch> watch_;
    QSocketNotifier* watch_notifier_ = nullptr;
    bool watch_idle_hooked_ = false;
    std::uintptr_t typing_marker_ = 0;
    // What the accessibility bus says of the focused control, asked before an expansion.
    std::unique_ptr<atspi_focus> atspi_;

    qt_clipboard clipboard_role_{*this};
    qt_desktop desktop_role_{*this};
    qt_keyboard_watch keyboard_role_{*this};
    qt_user_interface ui_role_{*this};
    qt_system_services system_role_{*this};
};

}  // namespace pastrel
