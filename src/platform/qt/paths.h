#pragma once

#include <string>

namespace pastrel {

// The user's config folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string config_home();
// The SQLite file that holds the snippets and options.
std::string store_path();
// $XDG_RUNTIME_DIR/pastrel, else ~/.cache/pastrel; created with mode 0700.
std::string private_folder();
// The folder that holds the running executable.
std::string executable_dir();
// The first of the usual desktop text editors found on PATH, empty when there is none.
std::string find_text_editor();

// Holds the per-user lock that keeps a second copy of the program from running.
class instance_lock {
  public:
    instance_lock() = default;
    ~instance_lock();
    instance_lock(const instance_lock&) = delete;
    instance_lock& operator=(const instance_lock&) = delete;
    // False when another process holds the lock.
    bool acquire();

  private:
    int fd_ = -1;
};

}  // namespace pastrel
