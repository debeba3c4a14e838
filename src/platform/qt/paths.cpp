/*
 * Works out the folders and files the program uses from the environment, falling back on the home
 * folder when an XDG variable is unusable, and keeps a second copy from running with a file lock.
 * Only private_folder and instance_lock::acquire create folders; the other path functions just
 * build or look up a name.
 */
#include "platform/qt/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace pastrel {

namespace {

std::string home_dir() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()))
        return pw->pw_dir;
    return "/tmp";
}

// An XDG variable counts only when it holds an absolute path.
std::string xdg_dir(const char* name) {
    const char* v = std::getenv(name);
    if (v && v[0] == '/')
        return v;
    return std::string();
}

void make_folders(const std::string& dir, mode_t mode) {
    // Starts past the leading slash and makes each parent in turn: /a/b gives mkdir of /a, then of
    // /a/b. Failures are ignored, which covers folders that exist already; the mode applies only
    // to those newly made.
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/')
            ::mkdir(dir.substr(0, pos).c_str(), mode);
    }
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string config_home() {
    std::string dir = xdg_dir("XDG_CONFIG_HOME");
    return dir.empty() ? home_dir() + "/.config" : dir;
}

std::string store_path() {
    return config_home() + "/Varnock Inc/Pastrel.sqlite";
}

std::string private_folder() {
    std::string runtime = xdg_dir("XDG_RUNTIME_DIR");
    std::string dir = runtime.empty() ? home_dir() + "/.cache/pastrel" : runtime + "/pastrel";
    make_folders(dir, 0700);
    // A folder left by an older run may have looser rights: temporary files hold snippets.
    ::chmod(dir.c_str(), 0700);
    return dir;
}

std::string executable_dir() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating null, so the length comes from its result.
    std::string path(buf.data(), static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    // /usr/bin/pastrel gives /usr/bin, and /pastrel gives the root itself.
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

std::string find_text_editor() {
    static const char* const editors[] = {"gedit",      "kate",   "mousepad",
                                          "xed",        "pluma",  "leafpad",
                                          "featherpad", "kwrite", "gnome-text-editor"};
    const char* path_env = std::getenv("PATH");
    std::string path = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> folders;
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = path.find(':', start);
        std::string folder = path.substr(start, colon == std::string::npos ? colon : colon - start);
        // Empty entries are skipped: /usr/bin::/bin gives two folders.
        if (!folder.empty())
            folders.push_back(folder);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    // The editors are the outer loop, so an earlier name wins even when a later one lies in an
    // earlier folder.
    for (const char* editor : editors) {
        for (const std::string& folder : folders) {
            std::string candidate = folder + "/" + editor;
            if (is_executable_file(candidate))
                return candidate;
        }
    }
    return std::string();
}

instance_lock::~instance_lock() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool instance_lock::acquire() {
    // Opening the file again would make a second open file description whose flock conflicts with
    // the first, and the program would lock itself out.
    if (fd_ >= 0)
        return true;
    std::string runtime = xdg_dir("XDG_RUNTIME_DIR");
    std::string dir = runtime.empty() ? config_home() + "/Varnock Inc" : runtime;
    make_folders(dir, 0700);
    std::string path = dir + "/pastrel.lock";
    // Close-on-exec, so a program started from here (the test editor) never inherits the
    // lock and keeps a restarted Pastrel out after this one has ended.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;  // no place for a lock: better to run than to refuse to start
    // The lock goes when the descriptor closes, a crash included, so a lock file left on disk
    // blocks nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace pastrel
