#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver.h"

// Remote control of a running pastrel.exe for the scripts (screenshots, timing):
//   probe startup N      starts and exits the program N times, printing the ms from the
//                        start of the process to its icon in the tray, one line per run
//   probe start          starts the program and waits for its icon
//   probe settings       shows the settings window (a right-button notification) and
//                        prints its rectangle on the screen as WxH+X+Y
//   probe tab N          brings tab N of the settings window to the front
//   probe select-row     clicks the first row of the settings window's list
//   probe memory         prints the program's working set in KB
//   probe popup          opens the popup menu and prints its rectangle
//   probe popup-time N [changed]
//                        opens and closes the popup menu N times, printing the ms from the
//                        tray notification to the menu on the screen, one line per run;
//                        with "changed", the first caption is rewritten before each run;
//                        with "settled", 1.5 s before each run
//   probe picker [TEXT]  presses the hotkey (Ctrl+Shift+Insert, SendInput), types TEXT into
//                        the picker's search box and prints the picker's rectangle
//   probe close-picker   presses Escape in the picker
//   probe picker-time N  opens and closes the picker N times, printing the ms from the
//                        hotkey press to the picker on the screen, one line per run
//   probe fillin-time N  types the abbreviation ";tk " of the snippet "Ticket" (a template
//                        that asks for values) into notepad and closes its fill-in window
//                        N times, printing the ms from the abbreviation sent (its four
//                        keys at once) to the fill-in window on the screen, one line per run
//   probe seed N [NAME=VALUE...]
//                        stores N snippets of a few hundred characters and the options,
//                        all 0 unless given (program stopped); 0 removes the program's key
//   probe press CAPTION  clicks the settings window's button with that caption
//   probe close-popup    closes the popup menu with Escape
//   probe about          opens the About box from the popup and prints its rectangle
//   probe close-about    presses Enter in the About box
//   probe exit           chooses Exit in the popup and waits for the program to end
// Exit code 0 on success, 1 when the program did not do what was asked.

using namespace pastrel_driver;

namespace {

const wchar_t* const settings_caption = L"Pastrel Setting Screen";

HWND program_tray() {
    return tray_window(0, 5000);
}

DWORD pid_of(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

int print_rect(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    return 0;
}

int fail(const char* what) {
    std::fprintf(stderr, "probe: %s\n", what);
    return 1;
}

int run_startup(int runs) {
    for (int i = 0; i < runs; ++i) {
        LARGE_INTEGER t0;
        QueryPerformanceCounter(&t0);
        running r = start(program_path());
        if (!r)
            return fail("cannot start pastrel.exe");
        HWND tray = tray_window(r.pi.dwProcessId, 20000);
        if (!tray || !wait_icon(tray, 20000))
            return fail("no tray icon");
        std::printf("%.1f\n", ms_since(t0));
        std::fflush(stdout);
        post_tray(tray, WM_LBUTTONDOWN);
        HWND popup = wait_popup(5000);
        if (!popup)
            return fail("no popup");
        choose_in_popup(popup, 3);
        if (wait_exit(r, 10000) != 0)
            return fail("Exit did not end the program");
        close(r);
    }
    return 0;
}

// A visible popup menu window, looked for every millisecond.
HWND shown_popup(DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        for (; menu; menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
            if (IsWindowVisible(menu))
                return menu;
        }
        if (GetTickCount() - start >= ms)
            return nullptr;
        Sleep(1);
    }
}

// `settle_ms` after the write before the click: 0 for a click that finds the change itself.
int run_popup_time(HWND tray, int runs, bool changed, int settle_ms) {
    for (int i = 0; i < runs; ++i) {
        // Another process's write, outside the timed span: the next popup has to show it.
        if (changed) {
            reg_write(L"Software\\Varnock Inc\\Pastrel\\0", L"Caption",
                      i % 2 ? L"Answer 0" : L"Answer 0.");
            Sleep(static_cast<DWORD>(settle_ms));
        }
        LARGE_INTEGER t0;
        QueryPerformanceCounter(&t0);
        post_tray(tray, WM_LBUTTONDOWN);
        HWND popup = shown_popup(30000);
        if (!popup)
            return fail("no popup");
        std::printf("%.1f\n", ms_since(t0));
        std::fflush(stdout);
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        if (!wait_hidden(popup, 10000))
            return fail("the popup stayed open");
        Sleep(300);
    }
    return 0;
}

// The picker window of the program, shown or not.
HWND picker_window(DWORD pid) {
    for (HWND h = FindWindowExW(nullptr, nullptr, L"Pastrel.Form", L"Pastrel"); h;
         h = FindWindowExW(nullptr, h, L"Pastrel.Form", L"Pastrel")) {
        if (pid_of(h) == pid)
            return h;
    }
    return nullptr;
}

// Looked for every millisecond.
bool wait_visible(HWND hwnd, DWORD ms) {
    DWORD start = GetTickCount();
    while (!IsWindowVisible(hwnd)) {
        if (GetTickCount() - start >= ms)
            return false;
        Sleep(1);
    }
    return true;
}

const std::vector<WORD> hotkey_keys = {VK_CONTROL, VK_SHIFT, VK_INSERT};

int run_picker_time(DWORD pid, int runs) {
    HWND picker = picker_window(pid);
    if (!picker)
        return fail("no picker window");
    for (int i = 0; i < runs; ++i) {
        LARGE_INTEGER t0;
        QueryPerformanceCounter(&t0);
        press_chord(hotkey_keys);
        if (!wait_visible(picker, 30000))
            return fail("the hotkey opened no picker");
        std::printf("%.1f\n", ms_since(t0));
        std::fflush(stdout);
        // Escape goes to the window in front, once the picker is there.
        for (int w = 0; w < 2000 && GetForegroundWindow() != picker; ++w)
            Sleep(1);
        press_chord({VK_ESCAPE});
        if (!wait_hidden(picker, 10000))
            return fail("the picker stayed open");
        // Wine's X11 driver without a window manager holds the program for a while after a
        // window goes away: the next press waits until the program answers again.
        send_and_wait(picker, WM_NULL);
        Sleep(300);
    }
    return 0;
}

// The fill-in window of the snippet "Ticket", when it is on the screen.
HWND shown_fill_window(DWORD pid) {
    for (HWND h = FindWindowExW(nullptr, nullptr, nullptr, L"Ticket"); h;
         h = FindWindowExW(nullptr, h, nullptr, L"Ticket")) {
        if (pid_of(h) == pid && IsWindowVisible(h))
            return h;
    }
    return nullptr;
}

int run_fillin_time(DWORD pid, int runs) {
    running editor = start(L"C:\\windows\\notepad.exe");
    HWND notepad = wait_notepad(10000);
    if (!notepad || !bring_to_front(notepad))
        return fail("no notepad in front");
    // The program hears of the window in front a moment after it is there.
    Sleep(500);
    for (int i = 0; i < runs; ++i) {
        LARGE_INTEGER t0;
        QueryPerformanceCounter(&t0);
        type_text(L";tk ");
        HWND fill = nullptr;
        for (int w = 0; w < 30000 && !(fill = shown_fill_window(pid)); ++w)
            Sleep(1);
        if (!fill)
            return fail("the abbreviation opened no fill-in window");
        std::printf("%.1f\n", ms_since(t0));
        std::fflush(stdout);
        for (int w = 0; w < 2000 && GetForegroundWindow() != fill; ++w)
            Sleep(1);
        press_chord({VK_ESCAPE});
        if (!wait_hidden(fill, 10000))
            return fail("the fill-in window stayed open");
        send_and_wait(fill, WM_NULL);
        for (int w = 0; w < 2000 && GetForegroundWindow() != notepad; ++w)
            Sleep(1);
        Sleep(500);
    }
    end_process_of(notepad);
    close(editor);
    return 0;
}

int run_seed(int n, char** options, int option_count) {
    const std::wstring key = L"Software\\Varnock Inc\\Pastrel";
    reg_delete_tree(L"Software\\Varnock Inc");
    if (n <= 0)
        return 0;
    for (const wchar_t* name : {L"chk_wav", L"mon", L"ldate", L"sdate", L"chk_typeit"})
        reg_write(key, name, L"0");
    reg_write(key, L"wavfile", L"c:\\windows\\ding.wav");
    reg_write(key, L"Number", std::to_wstring(n - 1));
    for (int o = 0; o < option_count; ++o) {
        std::string option = options[o];
        std::size_t eq = option.find('=');
        if (eq == std::string::npos)
            return fail("an option is NAME=VALUE");
        reg_write(key, std::wstring(option.begin(), option.begin() + eq),
                  std::wstring(option.begin() + eq + 1, option.end()));
    }
    for (int i = 0; i < n; ++i) {
        std::wstring item = key + L"\\" + std::to_wstring(i);
        std::wstring text = L"Dear customer,\r\nthank you for your message number " +
                            std::to_wstring(i) + L". " + std::wstring(300, L'x');
        reg_write(item, L"Caption", L"Answer " + std::to_wstring(i));
        reg_write(item, L"Text", text);
        reg_write(item, L"size", std::to_wstring(text.size()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return fail(
            "usage: probe startup N | start | settings | tab N | about | close-about | exit");
    const char* cmd = argv[1];
    if (!std::strcmp(cmd, "startup"))
        return run_startup(argc > 2 ? std::atoi(argv[2]) : 5);
    if (!std::strcmp(cmd, "seed") && argc > 2)
        return run_seed(std::atoi(argv[2]), argv + 3, argc - 3);
    if (!std::strcmp(cmd, "start")) {
        running r = start(program_path());
        if (!r)
            return fail("cannot start pastrel.exe");
        HWND tray = tray_window(r.pi.dwProcessId, 20000);
        bool ok = tray && wait_icon(tray, 20000);
        close(r);
        return ok ? 0 : fail("no tray icon");
    }
    HWND tray = program_tray();
    if (!tray)
        return fail("pastrel is not running");
    DWORD pid = pid_of(tray);
    if (!std::strcmp(cmd, "settings")) {
        post_tray(tray, WM_RBUTTONDOWN);
        HWND settings = find_window(pid, settings_caption, 5000);
        return settings ? print_rect(settings) : fail("no settings window");
    }
    if (!std::strcmp(cmd, "tab") && argc > 2) {
        HWND settings = find_window(pid, settings_caption, 2000);
        if (!settings)
            return fail("no settings window");
        select_tab(settings, std::atoi(argv[2]));
        return 0;
    }
    if (!std::strcmp(cmd, "at") && argc > 3) {
        POINT pt{std::atoi(argv[2]), std::atoi(argv[3])};
        HWND h = WindowFromPoint(pt);
        wchar_t cls[128] = {}, text[128] = {};
        GetClassNameW(h, cls, 128);
        GetWindowTextW(h, text, 128);
        RECT r;
        GetWindowRect(h, &r);
        std::printf("%ls '%ls' %ld,%ld-%ld,%ld\n", cls, text, r.left, r.top, r.right, r.bottom);
        return 0;
    }
    if (!std::strcmp(cmd, "press") && argc > 2) {
        HWND settings = find_window(pid, settings_caption, 2000);
        wchar_t caption[256] = {};
        MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, caption, 256);
        HWND b = settings ? FindWindowExW(settings, nullptr, L"Button", caption) : nullptr;
        if (!b)
            return fail("no such button");
        PostMessageW(b, BM_CLICK, 0, 0);
        Sleep(300);
        return 0;
    }
    if (!std::strcmp(cmd, "select-row")) {
        HWND settings = find_window(pid, settings_caption, 2000);
        HWND list = settings ? find_child(settings, L"ListBox") : nullptr;
        if (!list)
            return fail("no list");
        PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        Sleep(300);
        return 0;
    }
    if (!std::strcmp(cmd, "popup")) {
        post_tray(tray, WM_LBUTTONDOWN);
        HWND popup = wait_popup(5000);
        return popup ? print_rect(popup) : fail("no popup");
    }
    if (!std::strcmp(cmd, "memory")) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        PROCESS_MEMORY_COUNTERS pmc{};
        pmc.cb = sizeof pmc;
        bool ok = process && GetProcessMemoryInfo(process, &pmc, sizeof pmc);
        if (process)
            CloseHandle(process);
        if (!ok)
            return fail("cannot read the program's memory");
        std::printf("%lu\n", static_cast<unsigned long>(pmc.WorkingSetSize / 1024));
        return 0;
    }
    if (!std::strcmp(cmd, "picker")) {
        HWND picker = picker_window(pid);
        press_chord(hotkey_keys);
        if (!picker || !wait_visible(picker, 5000))
            return fail("the hotkey opened no picker");
        for (int w = 0; w < 2000 && GetForegroundWindow() != picker; ++w)
            Sleep(1);
        if (argc > 2) {
            wchar_t text[256] = {};
            MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, text, 256);
            Sleep(300);
            type_text(text);
            Sleep(300);
        }
        return print_rect(picker);
    }
    if (!std::strcmp(cmd, "close-picker")) {
        HWND picker = picker_window(pid);
        if (!picker)
            return fail("no picker");
        press_chord({VK_ESCAPE});
        return wait_hidden(picker, 5000) ? 0 : fail("the picker stayed open");
    }
    if (!std::strcmp(cmd, "fillin-time"))
        return run_fillin_time(pid, argc > 2 ? std::atoi(argv[2]) : 7);
    if (!std::strcmp(cmd, "picker-time"))
        return run_picker_time(pid, argc > 2 ? std::atoi(argv[2]) : 7);
    if (!std::strcmp(cmd, "popup-time"))
        return run_popup_time(tray, argc > 2 ? std::atoi(argv[2]) : 7,
                              argc > 3 && (!std::strcmp(argv[3], "changed") ||
                                           !std::strcmp(argv[3], "settled")),
                              argc > 3 && !std::strcmp(argv[3], "settled") ? 1500 : 0);
    if (!std::strcmp(cmd, "close-popup")) {
        HWND popup = wait_popup(1000);
        if (!popup)
            return fail("no popup");
        PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 1);
        return wait_hidden(popup, 5000) ? 0 : fail("the popup stayed open");
    }
    if (!std::strcmp(cmd, "about")) {
        post_tray(tray, WM_LBUTTONDOWN);
        HWND popup = wait_popup(5000);
        if (!popup)
            return fail("no popup");
        choose_in_popup(popup, 1);
        HWND about = find_window(pid, L"About", 5000);
        return about ? print_rect(about) : fail("no About box");
    }
    if (!std::strcmp(cmd, "close-about")) {
        HWND about = find_window(pid, L"About", 2000);
        if (!about)
            return fail("no About box");
        PostMessageW(about, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(about, WM_KEYUP, VK_RETURN, 0xC0000001);
        return wait_hidden(about, 5000) ? 0 : fail("the About box stayed open");
    }
    if (!std::strcmp(cmd, "exit")) {
        post_tray(tray, WM_LBUTTONDOWN);
        HWND popup = wait_popup(5000);
        if (!popup)
            return fail("no popup");
        choose_in_popup(popup, 3);
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        bool ended = !process || WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
        if (process)
            CloseHandle(process);
        return ended ? 0 : fail("the program did not end");
    }
    return fail("unknown command");
}
