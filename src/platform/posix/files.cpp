#include "roles/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pastrel {

namespace {

file_status open_failure(int error) {
    switch (error) {
        case ENOENT:
            return file_status::not_found;
        case ENOTDIR:
            return file_status::path_not_found;
        case EISDIR:
            return file_status::folder;
        default:
            return file_status::no_access;
    }
}

}  // namespace

// The open does not wait (a FIFO without a writer would hold it until one comes); what it
// opened is read only when it is an ordinary file, which always comes to an end.
file_status read_file(const std::string& path, std::string& data, std::size_t limit) {
    data.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return open_failure(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return file_status::io_error;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? file_status::folder : file_status::not_regular;
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        return file_status::too_large;
    }
    char buf[65536];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return file_status::io_error;
        }
        if (got == 0)
            break;
        data.append(buf, static_cast<std::size_t>(got));
        if (data.size() > limit) {
            ::close(fd);
            data.clear();
            return file_status::too_large;
        }
    }
    return ::close(fd) == 0 ? file_status::ok : file_status::io_error;
}

file_status write_file(const std::string& path, const std::string& data) {
    // Mode 0600 applies only to a newly created file; an existing one keeps its permissions.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Creating a file in a missing folder fails the same way as opening a missing file.
        file_status s = open_failure(errno);
        return s == file_status::not_found ? file_status::path_not_found : s;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t put = ::write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            ::close(fd);
            return file_status::io_error;
        }
        // A write may be partial: if 4 of 10 bytes go out, the next call offers 6 from offset 4.
        done += static_cast<std::size_t>(put);
    }
    // Some file systems report a delayed write error only here.
    return ::close(fd) == 0 ? file_status::ok : file_status::io_error;
}

bool remove_file(const std::string& path) {
    // A file already gone counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::string path_in(const std::string& dir, const std::string& name) {
    // An empty `dir` must add no slash, or `name` would land in the root.
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

}  // namespace pastrel
