// Abbreviations on the Windows program, for bench/win32_expand.sh:
//   win32_expand seed on|off   stores a snippet of 200 characters with the abbreviation
//                              ";big" beside a short one, expansion on or off
//   win32_expand start         starts the pastrel.exe next to this exe and waits for its
//                              icon (the program runs on)
//   win32_expand type N        starts notepad and types N characters of words into it with
//                              SendInput (Unicode, 20 at a time, each batch once notepad
//                              shows the one before); prints the ms it took
//   win32_expand latency RUNS  starts notepad and, RUNS times, types " ;big" into its empty
//                              text, then the space that ends the abbreviation; prints the
//                              ms from that space to notepad's text complete (its length
//                              polled every millisecond), one line per run
// Exit code 0 on success, 1 when something did not happen as expected.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/win32/driver.h"

using namespace pastrel_driver;

namespace {

const std::wstring program_key = L"Software\\Varnock Inc\\Pastrel";

// 200 characters, one of them a line break (CR LF in the store, one Enter when typed).
std::wstring long_text() {
    const std::wstring first =
        L"Dear customer, thank you for your message. We have received your order and will "
        L"ship it within two days.";
    const std::wstring words =
        L"Kind regards, the support team of Example Trading (Gr\u00fc\u00dfe, \u20ac) ";
    std::wstring tail;
    while (tail.size() < 199 - first.size())
        tail += words;
    tail.resize(199 - first.size());
    return first + L"\r\n" + tail;
}

int fail(const char* what) {
    std::fprintf(stderr, "win32_expand: %s\n", what);
    return 1;
}

int seed(bool on) {
    reg_delete_tree(L"Software\\Varnock Inc");
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"chk_wav", L"0"},
             {L"wavfile", L"c:\\windows\\ding.wav"},
             {L"mon", L"0"},
             {L"ldate", L"0"},
             {L"sdate", L"0"},
             {L"Number", L"1"}})
        reg_write(program_key, name, value);
    reg_write(program_key, L"chk_expand", on ? L"1" : L"0");
    reg_write(program_key + L"\\0", L"Caption", L"Greeting");
    reg_write(program_key + L"\\0", L"Text", L"Hello");
    reg_write(program_key + L"\\1", L"Caption", L"Long answer");
    reg_write(program_key + L"\\1", L"Text", long_text());
    reg_write(program_key + L"\\1", L"Abbreviation", L";big");
    return 0;
}

DWORD text_length(HWND edit) {
    DWORD_PTR n = 0;
    SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &n);
    return static_cast<DWORD>(n);
}

// Polled every `poll_ms` until the length is `want`; false after 20 s.
bool wait_length(HWND edit, DWORD want, DWORD poll_ms) {
    DWORD start = GetTickCount();
    while (text_length(edit) != want) {
        if (GetTickCount() - start > 20000)
            return false;
        Sleep(poll_ms);
    }
    return true;
}

HWND notepad_edit(running& editor) {
    editor = start(L"C:\\windows\\notepad.exe");
    HWND notepad = wait_notepad(10000);
    if (!notepad)
        return nullptr;
    bring_to_front(notepad);
    Sleep(200);
    return find_child(notepad, L"Edit");
}

int type_words(int n) {
    running editor;
    HWND edit = notepad_edit(editor);
    if (!edit)
        return fail("notepad did not start");
    const std::wstring words = L"the quick brown fox jumps over the lazy dog ";
    std::wstring text;
    while (text.size() < static_cast<std::size_t>(n))
        text += words;
    text.resize(static_cast<std::size_t>(n));
    LARGE_INTEGER t0;
    QueryPerformanceCounter(&t0);
    for (std::size_t at = 0; at < text.size(); at += 20) {
        std::wstring batch = text.substr(at, 20);
        type_text(batch);
        if (!wait_length(edit, static_cast<DWORD>(at + batch.size()), 1))
            return fail("notepad did not get the keys");
    }
    std::printf("%.1f\n", ms_since(t0));
    end_process_of(GetParent(edit));
    close(editor);
    return 0;
}

int latency(int runs) {
    running editor;
    HWND edit = notepad_edit(editor);
    if (!edit)
        return fail("notepad did not start");
    // Notepad shows the line break as CR LF.
    const DWORD expanded = static_cast<DWORD>(1 + long_text().size() + 1);
    for (int i = 0; i < runs; ++i) {
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        type_text(L" ;big");
        if (!wait_length(edit, 5, 1))
            return fail("notepad did not get the abbreviation");
        LARGE_INTEGER t0;
        QueryPerformanceCounter(&t0);
        type_text(L" ");
        if (!wait_length(edit, expanded, 1))
            return fail("the abbreviation did not expand");
        std::printf("%.1f\n", ms_since(t0));
        std::fflush(stdout);
        Sleep(300);
    }
    end_process_of(GetParent(edit));
    close(editor);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return fail("usage: win32_expand seed on|off | start | type N | latency RUNS");
    const char* cmd = argv[1];
    if (!std::strcmp(cmd, "seed") && argc > 2)
        return seed(!std::strcmp(argv[2], "on"));
    if (!std::strcmp(cmd, "start")) {
        running r = start(program_path());
        HWND tray = r ? tray_window(r.pi.dwProcessId, 20000) : nullptr;
        bool ok = tray && wait_icon(tray, 20000);
        close(r);
        return ok ? 0 : fail("no tray icon");
    }
    if (!std::strcmp(cmd, "type") && argc > 2)
        return type_words(std::atoi(argv[2]));
    if (!std::strcmp(cmd, "latency") && argc > 2)
        return latency(std::atoi(argv[2]));
    return fail("unknown command");
}
