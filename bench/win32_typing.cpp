// Type-It throughput of the Windows program into notepad, for bench/win32_typing.sh.
//   win32_typing [--poll=MS] [--paste] SNIPPET_UTF8...
// Seeds the registry with the snippets (CR LF line breaks) as items 0, 1, ... with Type It
// on, starts the pastrel.exe next to this exe, and for each snippet starts notepad, brings
// it to the front, chooses the item from the tray popup and watches notepad's edit control
// (WM_GETTEXTLENGTH every millisecond, or every MS) until the text is complete or nothing has
// changed for 4 s. Writes the text as received to SNIPPET.got (UTF-8) and prints one line:
//   chars received first_ms last_ms complete
// (ms from the Enter on the popup entry to the first and the last change). With --paste,
// Paste It is on as well (for every snippet of 100 characters or more), a text is put on
// the clipboard before each choice, and the line ends with 1 when the clipboard holds that
// text again within two seconds, 0 when not.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "../tests/win32/driver.h"

using namespace pastrel_driver;

namespace {

const std::wstring program_key = L"Software\\Varnock Inc\\Pastrel";
constexpr int head_entries = 5;

std::wstring read_utf8(const wchar_t* path) {
    std::wstring out;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    std::string bytes(static_cast<std::size_t>(GetFileSize(h, nullptr)), '\0');
    DWORD got = 0;
    ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(h);
    int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(got), nullptr, 0);
    out.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(got), &out[0], n);
    return out;
}

void write_utf8(const std::wstring& path, const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n,
                        nullptr, nullptr);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD put = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> texts, files;
    DWORD poll_ms = 1;
    bool paste = false;
    const std::wstring users_clipboard = L"What the user had copied \u2713";
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"--paste") == 0) {
            paste = true;
            continue;
        }
        if (wcsncmp(argv[i], L"--poll=", 7) == 0) {
            poll_ms = static_cast<DWORD>(_wtoi(argv[i] + 7));
            continue;
        }
        files.push_back(argv[i]);
        texts.push_back(read_utf8(argv[i]));
    }
    if (texts.empty())
        return 2;

    reg_delete_tree(L"Software\\Varnock Inc");
    reg_write(program_key, L"Number", std::to_wstring(texts.size() - 1));
    for (const auto& [name, value] :
         std::vector<std::pair<std::wstring, std::wstring>>{{L"chk_wav", L"0"},
                                                            {L"wavfile", L"c:\\windows\\ding.wav"},
                                                            {L"mon", L"0"},
                                                            {L"ldate", L"0"},
                                                            {L"sdate", L"0"},
                                                            {L"chk_typeit", L"1"},
                                                            {L"chk_paste", paste ? L"1" : L"0"},
                                                            {L"paste_min", L"100"}})
        reg_write(program_key, name, value);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::wstring key = program_key + L"\\" + std::to_wstring(i);
        reg_write(key, L"Caption", L"Bench " + std::to_wstring(texts[i].size()));
        reg_write(key, L"Text", texts[i]);
        reg_write(key, L"size", std::to_wstring(texts[i].size()));
    }

    running prog = start(program_path());
    HWND tray = prog ? tray_window(prog.pi.dwProcessId, 20000) : nullptr;
    if (!tray || !wait_icon(tray, 20000)) {
        std::fprintf(stderr, "win32_typing: the program's icon did not come\n");
        return 1;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        running editor = start(L"C:\\windows\\notepad.exe");
        HWND notepad = wait_notepad(10000);
        HWND edit = notepad ? find_child(notepad, L"Edit") : nullptr;
        if (!edit) {
            std::fprintf(stderr, "win32_typing: no notepad\n");
            return 1;
        }
        bring_to_front(notepad);
        Sleep(300);

        if (paste)
            set_clipboard_text(users_clipboard);
        post_tray(tray, WM_LBUTTONDOWN);
        HWND popup = wait_popup(5000);
        if (!popup) {
            std::fprintf(stderr, "win32_typing: no popup\n");
            return 1;
        }
        LARGE_INTEGER t0;
        QueryPerformanceCounter(&t0);
        choose_in_popup(popup, head_entries + 1 + static_cast<int>(i));

        const std::size_t want = texts[i].size();
        double first = -1, last = -1, changed = 0;
        std::size_t len = 0;
        bool complete = false;
        while (ms_since(t0) - (last < 0 ? 0 : changed) < 4000 && ms_since(t0) < 600000) {
            DWORD_PTR n = 0;
            SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 1000, &n);
            if (n != len) {
                double t = ms_since(t0);
                if (first < 0)
                    first = t;
                last = changed = t;
                len = n;
                if (len == want && window_text(edit) == texts[i]) {
                    complete = true;
                    break;
                }
            }
            if (first < 0 && ms_since(t0) > 20000)
                break;
            Sleep(poll_ms);
        }
        std::wstring got = window_text(edit);
        write_utf8(files[i] + L".got", got);
        std::printf("%u %u %.1f %.1f %d", static_cast<unsigned>(want),
                    static_cast<unsigned>(got.size()), first, last, complete ? 1 : 0);
        if (paste) {
            // Notepad holds the clipboard open until it has inserted the text; the old text
            // comes back once it lets go.
            bool back = false;
            for (int k = 0; k < 200 && !(back = clipboard_text() == users_clipboard); ++k)
                Sleep(10);
            std::printf(" %d", back ? 1 : 0);
        }
        std::printf("\n");
        std::fflush(stdout);
        end_process_of(notepad);
        close(editor);
    }
    post_tray(tray, WM_LBUTTONDOWN);
    if (HWND popup = wait_popup(5000))
        choose_in_popup(popup, 3);
    wait_exit(prog, 10000);
    close(prog);
    return 0;
}
