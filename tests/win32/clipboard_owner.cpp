// Another program's use of the clipboard, for the contract tests: it copies or reads, and
// ends.
//   clipboard_owner copy FILE [secret]  copies the UTF-8 text of FILE, marked as a password
//                                       manager's secret with "secret"
//   clipboard_owner offer FILE HTML     copies the text of FILE and the bytes of HTML as the
//                                       "HTML Format" beside it
//   clipboard_owner read text|html OUT  writes what the clipboard holds in that format to OUT
//                                       (a text as UTF-8, up to its NUL); exit 3 when the
//                                       clipboard holds nothing of it
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver.h"

namespace {

std::string read_file(const char* path) {
    std::string bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

std::wstring wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
    return w;
}

std::string utf8(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr,
                        nullptr);
    return s;
}

const wchar_t* const html_format = L"HTML Format";

// The bytes of the HTML format, or nothing when the clipboard holds none.
bool read_html(std::string& bytes) {
    if (!pastrel_driver::clipboard_has_format(html_format) || !OpenClipboard(nullptr))
        return false;
    HANDLE data = GetClipboardData(RegisterClipboardFormatW(html_format));
    if (const char* p = data ? static_cast<const char*>(GlobalLock(data)) : nullptr) {
        bytes.assign(p, GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return data != nullptr;
}

int read(const char* what, const char* out) {
    std::string bytes;
    if (std::strcmp(what, "text") == 0) {
        if (!IsClipboardFormatAvailable(CF_UNICODETEXT))
            return 3;
        bytes = utf8(pastrel_driver::clipboard_text());
    } else if (!read_html(bytes)) {
        return 3;
    }
    FILE* f = std::fopen(out, "wb");
    if (!f)
        return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "read") == 0)
        return read(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "copy") == 0) {
        const bool secret = argc > 3 && std::strcmp(argv[3], "secret") == 0;
        pastrel_driver::set_clipboard_text(
            wide(read_file(argv[2])),
            secret ? L"ExcludeClipboardContentFromMonitorProcessing" : nullptr);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "offer") == 0) {
        std::string html = read_file(argv[3]);
        pastrel_driver::set_clipboard_text(wide(read_file(argv[2])), html_format,
                                           std::vector<BYTE>(html.begin(), html.end()));
        return 0;
    }
    return 2;
}
