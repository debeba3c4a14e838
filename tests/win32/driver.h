#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pastrel_driver {

// Drives the real pastrel.exe from another process: it starts the program, finds its
// windows, posts the tray's notifications, presses keys in its popup menu and reads the
// registry and the clipboard.
struct running {
    PROCESS_INFORMATION pi{};
    explicit operator bool() const { return pi.hProcess != nullptr; }
};

// The pastrel.exe next to this exe (or the path given).
std::wstring program_path();
running start(const std::wstring& exe);
// Waits for the process to end; its exit code, or -1 when it is still running.
int wait_exit(running& r, DWORD ms);
void stop(running& r);
void close(running& r);

// The program's hidden tray window, waiting up to `ms` for it to appear.
HWND tray_window(DWORD pid, DWORD ms);
// True while the shell holds the program's tray icon.
bool icon_present(HWND tray);
// Waits until the icon is in the tray; false after `ms`.
bool wait_icon(HWND tray, DWORD ms);
// Posts the icon's mouse notification (WM_LBUTTONDOWN, WM_RBUTTONDOWN, ...).
void post_tray(HWND tray, UINT mouse_message);

// The visible top-level window of `pid` with this caption, waiting up to `ms`.
HWND find_window(DWORD pid, const wchar_t* caption, DWORD ms);
// The popup menu window shown by the program, waiting up to `ms`.
HWND wait_popup(DWORD ms);
// Presses `downs` times Down and then Enter in the popup menu.
void choose_in_popup(HWND popup, int downs);
// Presses `downs` times Down and then Enter as real keys (SendInput), which reach a popup
// menu opened by a real click as well.
void type_in_popup(int downs);
// Starts xdotool on the X display with these arguments; Wine gives no handle to wait on, so
// the caller waits for what the command does.
bool run_xdotool(const std::wstring& args);
// Waits until the window is gone or hidden.
bool wait_hidden(HWND hwnd, DWORD ms);
// The child window of `parent` with this class.
HWND find_child(HWND parent, const wchar_t* cls);
// Brings a tab of the settings window's tab control to the front, as a click would.
void select_tab(HWND settings, int tab);

// Registry values under HKEY_CURRENT_USER; `found` tells a missing value from an empty one.
std::wstring reg_read(const std::wstring& key, const std::wstring& name, bool* found = nullptr);
void reg_write(const std::wstring& key, const std::wstring& name, const std::wstring& value);
void reg_delete_tree(const std::wstring& key);
// The Unicode text on the clipboard.
std::wstring clipboard_text();
// Puts text on the clipboard, optionally with an empty marker format (a password
// manager's "ExcludeClipboardContentFromMonitorProcessing", for one).
void set_clipboard_text(const std::wstring& text,
                        const wchar_t* marker = nullptr,
                        const std::vector<BYTE>& marker_data = {0});
// Takes the program's icon out of the tray, as a restarting shell loses it.
void remove_icon(HWND tray);
// True when the clipboard holds the registered format `name`.
bool clipboard_has_format(const wchar_t* name);
// The window that has the keyboard focus in the thread of `hwnd`.
HWND focus_of(HWND hwnd);
// A control's whole text through WM_GETTEXT: GetWindowText does not ask another process's
// controls, it only reads their caption.
std::wstring window_text(HWND hwnd);
// Wine's notepad window once it is on the screen, waiting up to `ms`.
HWND wait_notepad(DWORD ms);
// Makes `w` the window in front and waits up to `ms` until it is; true when it is.
bool bring_to_front(HWND w, DWORD ms = 2000);
// Waits for a process of this exe name started by process `parent` and holds all its
// threads (SuspendThread); its id, or 0 after `ms`.
DWORD hold_child_process(DWORD parent, const wchar_t* exe, DWORD ms);
// Lets the threads of a held process run again.
void release_process(DWORD pid);
// Ends the process that owns the window and waits for it.
void end_process_of(HWND hwnd);
// The first descendant of `parent` with this class.
HWND find_descendant(HWND parent, const wchar_t* cls);
// Sends a message and waits until the window's thread has handled it.
void send_and_wait(HWND hwnd, UINT msg);

// Presses the keys together as a user does (SendInput): each one down in order, then up
// in the reverse order. Insert, Delete, Home, End, the pages and the arrows are sent as the
// keys of the navigation block.
void press_chord(const std::vector<WORD>& keys);
// Types the text as characters (SendInput, Unicode), whatever the keyboard layout.
void type_text(const std::wstring& text);
// The rows of another process's list box (LB_GETCOUNT and LB_GETTEXT).
std::vector<std::wstring> list_rows(HWND list);
// The selected row of another process's list box, -1 for none.
int list_selection(HWND list);

// Asks the program (its hidden window) whether its keyboard watcher's hooks are in place:
// 1 yes, 0 no, -1 no answer.
int keyboard_watched(HWND tray);
// Gives the keyboard focus to `control`, a window of another thread or process.
void focus_control(HWND control);
// A real left click (SendInput) in the middle of `control`.
void click_on(HWND control);

// Milliseconds since `t0`, a QueryPerformanceCounter reading.
double ms_since(const LARGE_INTEGER& t0);

// A string of the exe's version record ("\StringFileInfo\040904B0\CompanyName").
std::wstring version_string(const std::wstring& exe,
                            const std::wstring& block,
                            const std::wstring& name);

}  // namespace pastrel_driver
