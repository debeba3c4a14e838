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

bool put(UINT format, const void* bytes, std::size_t size) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!mem)
        return false;
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, bytes, size);
        GlobalUnlock(mem);
    }
    if (SetClipboardData(format, mem))
        return true;
    GlobalFree(mem);
    return false;
}

bool put_text(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
    return put(CF_UNICODETEXT, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
}

bool open_clipboard() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(10);
    }
    return false;
}

int read(const char* what, const char* out) {
    const bool text = std::strcmp(what, "text") == 0;
    UINT format = text ? CF_UNICODETEXT : RegisterClipboardFormatW(L"HTML Format");
    if (!open_clipboard())
        return 1;
    HANDLE data = IsClipboardFormatAvailable(format) ? GetClipboardData(format) : nullptr;
    std::string bytes;
    if (data) {
        const char* p = static_cast<const char*>(GlobalLock(data));
        std::size_t size = GlobalSize(data);
        if (p && text) {
            const auto* w = reinterpret_cast<const wchar_t*>(p);
            int len = static_cast<int>(wcsnlen(w, size / sizeof(wchar_t)));
            int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
            bytes.resize(static_cast<std::size_t>(n));
            WideCharToMultiByte(CP_UTF8, 0, w, len, &bytes[0], n, nullptr, nullptr);
        } else if (p) {
            bytes.assign(p, size);
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    if (!data)
        return 3;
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
    const bool copy = argc >= 3 && std::strcmp(argv[1], "copy") == 0;
    const bool offer = argc == 4 && std::strcmp(argv[1], "offer") == 0;
    if (!copy && !offer)
        return 2;
    if (!open_clipboard())
        return 1;
    EmptyClipboard();
    bool ok = put_text(read_file(argv[2]));
    if (copy && argc > 3 && std::strcmp(argv[3], "secret") == 0) {
        DWORD zero = 0;
        ok = ok && put(RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"),
                       &zero, sizeof zero);
    }
    if (offer) {
        std::string html = read_file(argv[3]);
        ok = ok && put(RegisterClipboardFormatW(L"HTML Format"), html.data(), html.size());
    }
    CloseClipboard();
    return ok ? 0 : 1;
}
