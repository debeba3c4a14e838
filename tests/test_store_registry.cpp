#include <windows.h>

#include <atomic>
#include <string>
#include <utility>

#include "fixture.h"

namespace pastrel {

namespace {

const wchar_t* const scratch_root = L"Software\\PastrelTest";

// A registry store under a scratch key of its own, deleted with the store.
class scratch_registry_store : public forwarding_store {
  public:
    explicit scratch_registry_store(int n)
        : scratch_registry_store("Software\\PastrelTest\\" + std::to_string(GetCurrentProcessId()) +
                                 "-" + std::to_string(n)) {
        wipe();
    }
    ~scratch_registry_store() override { wipe(); }
    const std::string& root() const { return root_; }

  private:
    explicit scratch_registry_store(std::string root)
        : forwarding_store(make_registry_store(root)), root_(std::move(root)) {}
    void wipe() {
        std::wstring w(root_.begin(), root_.end());
        RegDeleteTreeW(HKEY_CURRENT_USER, w.c_str());
        // Leave no empty scratch parent behind once every store is gone.
        RegDeleteKeyW(HKEY_CURRENT_USER, scratch_root);
    }
    std::string root_;
};

}  // namespace

std::unique_ptr<store_backend> open_test_store_again(store_backend& st) {
    return make_registry_store(dynamic_cast<scratch_registry_store&>(st).root());
}

std::unique_ptr<store_backend> make_test_store() {
    static std::atomic<int> counter{0};
    return std::make_unique<scratch_registry_store>(counter++);
}

}  // namespace pastrel
