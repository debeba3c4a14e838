#include <windows.h>

#include <atomic>
#include <string>

#include "fixture.h"

namespace pastrel {

namespace {

const wchar_t* const scratch_root = L"Software\\PastrelTest";

// A registry store under a scratch key of its own, deleted with the store.
class scratch_registry_store : public store_backend {
  public:
    explicit scratch_registry_store(int n)
        : root_("Software\\PastrelTest\\" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(n)),
          inner_(make_registry_store(root_)) {
        wipe();
    }
    ~scratch_registry_store() override { wipe(); }
    bool create_key(const std::string& p) override { return inner_->create_key(p); }
    bool key_exists(const std::string& p) override { return inner_->key_exists(p); }
    std::optional<std::string> read(const std::string& p, const std::string& n) override {
        return inner_->read(p, n);
    }
    bool write(const std::string& p, const std::string& n, const std::string& v) override {
        return inner_->write(p, n, v);
    }

  private:
    void wipe() {
        std::wstring w(root_.begin(), root_.end());
        RegDeleteTreeW(HKEY_CURRENT_USER, w.c_str());
        // Leave no empty scratch parent behind once every store is gone.
        RegDeleteKeyW(HKEY_CURRENT_USER, scratch_root);
    }
    std::string root_;
    std::unique_ptr<store_backend> inner_;
};

}  // namespace

std::unique_ptr<store_backend> make_test_store() {
    static std::atomic<int> counter{0};
    return std::make_unique<scratch_registry_store>(counter++);
}

}  // namespace pastrel
