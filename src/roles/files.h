#pragma once

#include <cstddef>
#include <string>

namespace pastrel {

// Whole-file access on UTF-8 paths. Each desktop build links its own definitions: the
// Win32 wide-character file calls on Windows, POSIX calls elsewhere.
enum class file_status {
    ok,
    not_found,       // the file is missing
    path_not_found,  // a folder on the way is missing
    no_access,       // it exists but cannot be opened (no permission)
    folder,          // the path names a folder
    not_regular,     // a pipe, a device or a socket: never read, since it may never end
    io_error,        // a read, a write or the close failed (a full disk)
    too_large,       // longer than the reader would take
};

// The file's whole content into `data`; a file longer than `limit` bytes is not read
// (too_large, `data` left empty), nor is anything but an ordinary file (folder, not_regular).
// Opening never waits for a pipe's other end.
file_status read_file(const std::string& path,
                      std::string& data,
                      std::size_t limit = static_cast<std::size_t>(-1));
// Creates or replaces the file with `data`; ok only when every byte was written and the
// file closed without error.
file_status write_file(const std::string& path, const std::string& data);
// Removes the file; true when it is gone afterwards.
bool remove_file(const std::string& path);
// The path joined with a name inside it, with this system's separator.
std::string path_in(const std::string& dir, const std::string& name);

}  // namespace pastrel
