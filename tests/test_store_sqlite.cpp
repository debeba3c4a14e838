/*
 * Gives tests stores backed by real SQLite files, each removed when its wrapper is destroyed; a
 * second store can be opened on the same file.
 */
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "fixture.h"

namespace pastrel {

namespace {

// Deletes its database file (and the WAL files beside it) after the store is closed.
class scratch_sqlite_store : public forwarding_store {
  public:
    // The base is initialised before path_, so make_sqlite_store has been given the path before it
    // is moved from.
    explicit scratch_sqlite_store(std::string path)
        : forwarding_store(make_sqlite_store(path)), path_(std::move(path)) {}
    ~scratch_sqlite_store() override {
        // Without this the base would release inner_ only after this body, too late for the
        // removals below.
        inner_.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::remove((path_ + suffix).c_str());
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

std::unique_ptr<store_backend> open_test_store_again(store_backend& st) {
    return make_sqlite_store(dynamic_cast<scratch_sqlite_store&>(st).path());
}

std::unique_ptr<store_backend> make_test_store() {
    static std::atomic<int> counter{0};
    auto path =
        std::filesystem::temp_directory_path() / ("pastrel-test-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(counter++) + ".sqlite");
    return std::make_unique<scratch_sqlite_store>(path.string());
}

}  // namespace pastrel
