#include <windows.h>

#include <vector>

#include "platform/store_backend.h"
#include "platform/win32/wide.h"

namespace pastrel {

namespace {

// Every call opens its key, does one thing and closes it again, so another program (or the
// user in regedit) always sees the current values.
class registry_store : public store_backend {
  public:
    explicit registry_store(std::string root) : root_(std::move(root)) {}

    bool create_key(const std::string& path) override {
        HKEY key = nullptr;
        LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, full(path).c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
        if (rc != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    bool key_exists(const std::string& path) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, full(path).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, full(path).c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS)
            return std::nullopt;
        std::wstring wname = to_wide(name);
        std::optional<std::string> result;
        // Ask for the stored size first, so a value of any length is read whole.
        DWORD type = 0;
        DWORD bytes = 0;
        LONG rc = RegQueryValueExW(key, wname.c_str(), nullptr, &type, nullptr, &bytes);
        if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            std::vector<wchar_t> buf(bytes / sizeof(wchar_t) + 1, L'\0');
            DWORD got = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
            rc = RegQueryValueExW(key, wname.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buf.data()), &got);
            if (rc == ERROR_SUCCESS) {
                std::size_t chars = got / sizeof(wchar_t);
                while (chars > 0 && buf[chars - 1] == L'\0')
                    --chars;
                result = from_wide(buf.data(), chars);
            }
        }
        RegCloseKey(key);
        return result;
    }

    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, full(path).c_str(), 0, KEY_SET_VALUE, &key) !=
            ERROR_SUCCESS)
            return false;
        std::wstring wvalue = to_wide(value);
        LONG rc = RegSetValueExW(key, to_wide(name).c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(wvalue.c_str()),
                                 static_cast<DWORD>((wvalue.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

  private:
    std::wstring full(const std::string& path) const {
        return to_wide(root_.empty() ? path : root_ + "\\" + path);
    }
    std::string root_;
};

}  // namespace

std::unique_ptr<store_backend> make_registry_store(const std::string& root) {
    return std::make_unique<registry_store>(root);
}

}  // namespace pastrel
