#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "fixture.h"

namespace pastrel {

namespace {

// Deletes its database file (and the WAL files beside it) after the store is closed.
class scratch_sqlite_store : public store_backend {
  public:
    explicit scratch_sqlite_store(std::string path) : path_(std::move(path)) {
        inner_ = make_sqlite_store(path_);
    }
    ~scratch_sqlite_store() override {
        inner_.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::remove((path_ + suffix).c_str());
    }
    bool create_key(const std::string& p) override { return inner_->create_key(p); }
    bool key_exists(const std::string& p) override { return inner_->key_exists(p); }
    std::optional<std::string> read(const std::string& p, const std::string& n) override {
        return inner_->read(p, n);
    }
    bool write(const std::string& p, const std::string& n, const std::string& v) override {
        return inner_->write(p, n, v);
    }
    bool begin() override { return inner_->begin(); }
    bool commit() override { return inner_->commit(); }
    void rollback() override { inner_->rollback(); }

  private:
    std::string path_;
    std::unique_ptr<store_backend> inner_;
};

}  // namespace

std::unique_ptr<store_backend> make_test_store() {
    static std::atomic<int> counter{0};
    auto path =
        std::filesystem::temp_directory_path() / ("pastrel-test-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(counter++) + ".sqlite");
    return std::make_unique<scratch_sqlite_store>(path.string());
}

}  // namespace pastrel
