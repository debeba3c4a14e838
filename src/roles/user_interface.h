#pragma once

#include <functional>
#include <string>
#include <vector>

#include "roles/types.h"

namespace pastrel {

class form;

// What the user sees of the program: message boxes, notifications, file dialogs, the
// forms' windows, the popup and the tray icon.
class user_interface {
  public:
    virtual ~user_interface() = default;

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
    virtual screen_metrics screen() = 0;

    // A click on the tray icon.
    std::function<void(tray_click click)> on_tray_click;
    // The shell restarted: add the icon again.
    std::function<void()> on_tray_recreated;
};

}  // namespace pastrel
