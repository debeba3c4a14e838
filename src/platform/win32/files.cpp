#include <windows.h>

#include <algorithm>

#include "roles/files.h"
#include "win32/handles.h"
#include "win32/wide.h"

namespace pastrel {

namespace {

file_status open_failure(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return file_status::not_found;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return file_status::path_not_found;
        default:
            return file_status::no_access;
    }
}

// Why `path` could not be opened; a folder fails as a file the user may not open would.
file_status open_failure(const std::wstring& path, DWORD error) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return file_status::folder;
    return open_failure(error);
}

// Read and write in pieces a DWORD count always holds.
constexpr DWORD piece = 1 << 20;

}  // namespace

// Only a file on a disk is read: a pipe or a device may never come to an end.
file_status read_file(const std::string& path, std::string& data, std::size_t limit) {
    data.clear();
    std::wstring wide = to_wide(path);
    // Shared for writing and deleting too: a reading never makes the program that writes,
    // replaces or removes the file (an editor, a sync tool) fail. A file caught half written
    // does not parse, and a team file is read again once it has settled.
    unique_handle h(CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h)
        return open_failure(wide, GetLastError());
    LARGE_INTEGER size{};
    if (GetFileType(h.get()) != FILE_TYPE_DISK)
        return file_status::not_regular;
    if (GetFileSizeEx(h.get(), &size) && static_cast<unsigned long long>(size.QuadPart) > limit)
        return file_status::too_large;
    std::string buf(65536, '\0');
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h.get(), &buf[0], static_cast<DWORD>(buf.size()), &got, nullptr))
            return file_status::io_error;
        if (got == 0)
            break;
        data.append(buf, 0, got);
        if (data.size() > limit) {
            data.clear();
            return file_status::too_large;
        }
    }
    return h.close() ? file_status::ok : file_status::io_error;
}

file_status write_file(const std::string& path, const std::string& data) {
    std::wstring wide = to_wide(path);
    unique_handle h(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        file_status s = open_failure(wide, GetLastError());
        return s == file_status::not_found ? file_status::path_not_found : s;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, piece));
        DWORD put = 0;
        if (!WriteFile(h.get(), data.data() + done, want, &put, nullptr) || put == 0)
            return file_status::io_error;
        done += put;
    }
    return h.close() ? file_status::ok : file_status::io_error;
}

bool remove_file(const std::string& path) {
    return DeleteFileW(to_wide(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::string path_in(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '\\' || dir.back() == '/')
        return dir + name;
    return dir + "\\" + name;
}

}  // namespace pastrel
