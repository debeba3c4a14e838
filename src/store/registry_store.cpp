#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "store/store_backend.h"
#include "win32/handles.h"
#include "win32/wide.h"

namespace pastrel {

namespace {

// Captions, options and most texts fit this many characters and are read with one query.
constexpr DWORD first_try_chars = 4096;
// Keys kept open inside one group; the oldest is closed when another is needed.
constexpr std::size_t held_limit = 64;

// A call outside a group opens its key, does one thing and closes it again. Inside a group
// (begin() up to commit() or rollback()) a key stays open until the group ends: the menu
// build, a rewrite and a delete touch each item key several times in a row, and on Wine
// every open and close is a round trip to the server. No value is ever cached: every read
// asks the registry, so another program (or the user in regedit) always sees the current
// values and the program sees theirs. The registry has no transactions; a group's writes
// land one by one.
class registry_store : public store_backend {
  public:
    explicit registry_store(std::string root) : root_(std::move(root)) {}
    ~registry_store() override {
        stop_watch();
        release_all();
    }

    bool create_key(const std::string& path) override {
        // Always asks the registry: a held key may have been deleted meanwhile.
        std::wstring wpath = full(path);
        HKEY key = nullptr;
        REGSAM access = depth_ > 0 ? KEY_QUERY_VALUE | KEY_SET_VALUE : KEY_WRITE;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, wpath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            access, nullptr, &key, &disposition) != ERROR_SUCCESS)
            return false;
        if (disposition == REG_CREATED_NEW_KEY)
            ++changes_;
        keep_or_close(wpath, key, true);
        return true;
    }

    bool key_exists(const std::string& path) override {
        std::wstring wpath = full(path);
        // A held key is asked whether it is still there; otherwise opening it tells.
        if (held_key* h = depth_ > 0 ? find(wpath, false) : nullptr) {
            if (RegQueryInfoKeyW(h->key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
                return true;
            drop(wpath);
        }
        return use(wpath, false, [](HKEY) { return ERROR_SUCCESS; }) == ERROR_SUCCESS;
    }

    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        std::wstring wname = to_wide(name);
        std::optional<std::string> result;
        LONG rc = use(full(path), false, [&](HKEY key) {
            LONG query_rc = ERROR_SUCCESS;
            result = query(key, wname, query_rc);
            return query_rc;
        });
        // A read that failed for another reason than a missing key or value counts as a
        // change: what was built from its blank answer is not kept as current.
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            ++changes_;
        return result;
    }

    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        std::wstring wname = to_wide(name);
        std::wstring wvalue = to_wide(value);
        bool ok =
            use(full(path), true, [&](HKEY key) {
                return RegSetValueExW(key, wname.c_str(), 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(wvalue.c_str()),
                                      static_cast<DWORD>((wvalue.size() + 1) * sizeof(wchar_t)));
            }) == ERROR_SUCCESS;
        if (ok)
            ++changes_;
        return ok;
    }

    bool has_transactions() const override { return false; }
    bool begin() override {
        ++depth_;
        return true;
    }
    bool commit() override {
        end_group();
        return true;
    }
    void rollback() override { end_group(); }

    // The key `path` is watched for changes of its values and of every key below it
    // (RegNotifyChangeKeyValue, signalling an event that is only polled here). The watch is
    // armed again each time it has fired, before the caller goes on to read, so a change made
    // after the answer always moves the next one. The program's own writes fire it too and
    // are counted besides. While the key is missing, or the watch cannot be set, there is no
    // answer.
    std::optional<std::uint64_t> change_stamp(const std::string& path) override {
        std::wstring wpath = full(path);
        if (watch_key_ && wpath != watch_path_)
            stop_watch();
        if (!watch_key_) {
            if (!start_watch(wpath))
                return std::nullopt;
            // Whatever happened while nothing was watched counts as a change.
            return ++changes_;
        }
        DWORD state = WaitForSingleObject(watch_event_.get(), 0);
        if (state == WAIT_TIMEOUT) {
            // Not every system signals the watch when the watched key itself is deleted;
            // asked directly, a deleted key says so.
            if (RegQueryInfoKeyW(watch_key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
                return changes_;
            stop_watch();
            return std::nullopt;
        }
        ++changes_;
        if (state != WAIT_OBJECT_0 || !arm_watch()) {
            stop_watch();
            return std::nullopt;
        }
        return changes_;
    }

  private:
    bool start_watch(const std::wstring& wpath) {
        if (!watch_event_)
            watch_event_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!watch_event_ ||
            RegOpenKeyExW(HKEY_CURRENT_USER, wpath.c_str(), 0, KEY_NOTIFY | KEY_QUERY_VALUE,
                          &watch_key_) != ERROR_SUCCESS) {
            watch_key_ = nullptr;
            return false;
        }
        watch_path_ = wpath;
        if (!arm_watch()) {
            stop_watch();
            return false;
        }
        return true;
    }

    bool arm_watch() {
        ResetEvent(watch_event_.get());
        return RegNotifyChangeKeyValue(watch_key_, TRUE,
                                       REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                       watch_event_.get(), TRUE) == ERROR_SUCCESS;
    }

    void stop_watch() {
        if (watch_key_)
            RegCloseKey(watch_key_);
        watch_key_ = nullptr;
        watch_path_.clear();
    }

    struct held_key {
        std::wstring path;
        HKEY key;
        bool writable;
    };

    // Runs `work` on the key `wpath`, opened for reading (and for setting values when
    // `for_write`). Inside a group the key is taken from, or added to, the open ones; a held
    // key that was deleted meanwhile is dropped and opened afresh once.
    template <typename Work>
    LONG use(const std::wstring& wpath, bool for_write, Work work) {
        if (depth_ > 0) {
            if (held_key* h = find(wpath, for_write)) {
                LONG rc = work(h->key);
                if (rc != ERROR_KEY_DELETED)
                    return rc;
                drop(wpath);
            }
        }
        HKEY key = nullptr;
        bool writable = for_write;
        LONG rc = ERROR_SUCCESS;
        if (depth_ > 0) {
            // A key held for the group serves reads and writes alike, unless the user may
            // only read it.
            rc = RegOpenKeyExW(HKEY_CURRENT_USER, wpath.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                               &key);
            writable = rc == ERROR_SUCCESS;
            if (rc == ERROR_ACCESS_DENIED && !for_write)
                rc = RegOpenKeyExW(HKEY_CURRENT_USER, wpath.c_str(), 0, KEY_QUERY_VALUE, &key);
        } else {
            rc = RegOpenKeyExW(HKEY_CURRENT_USER, wpath.c_str(), 0,
                               for_write ? KEY_SET_VALUE : KEY_QUERY_VALUE, &key);
        }
        if (rc != ERROR_SUCCESS)
            return rc;
        rc = work(key);
        keep_or_close(wpath, key, writable);
        return rc;
    }

    // Reads a string value whole, whatever its length; anything else reads as missing.
    static std::optional<std::string> query(HKEY key, const std::wstring& name, LONG& rc) {
        std::vector<wchar_t> buf(first_try_chars + 1, L'\0');
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD type = 0;
            DWORD got = static_cast<DWORD>((buf.size() - 1) * sizeof(wchar_t));
            rc = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buf.data()), &got);
            if (rc == ERROR_MORE_DATA) {
                // Longer than the first try: the registry said how long; grow and ask again
                // (again if it grew in between).
                buf.assign(got / sizeof(wchar_t) + 2, L'\0');
                continue;
            }
            if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
                return std::nullopt;
            std::size_t chars = got / sizeof(wchar_t);
            while (chars > 0 && buf[chars - 1] == L'\0')
                --chars;
            return from_wide(buf.data(), chars);
        }
        return std::nullopt;
    }

    held_key* find(const std::wstring& wpath, bool for_write) {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            if (it->path == wpath && (it->writable || !for_write))
                return &*it;
        }
        return nullptr;
    }

    void keep_or_close(const std::wstring& wpath, HKEY key, bool writable) {
        if (depth_ == 0) {
            RegCloseKey(key);
            return;
        }
        drop(wpath);
        if (held_.size() >= held_limit) {
            RegCloseKey(held_.front().key);
            held_.erase(held_.begin());
        }
        held_.push_back(held_key{wpath, key, writable});
    }

    void drop(const std::wstring& wpath) {
        auto it = std::find_if(held_.begin(), held_.end(),
                               [&](const held_key& h) { return h.path == wpath; });
        if (it == held_.end())
            return;
        RegCloseKey(it->key);
        held_.erase(it);
    }

    void end_group() {
        if (depth_ > 0 && --depth_ == 0)
            release_all();
    }

    void release_all() {
        for (const held_key& h : held_)
            RegCloseKey(h.key);
        held_.clear();
    }

    std::wstring full(const std::string& path) const {
        return to_wide(root_.empty() ? path : root_ + "\\" + path);
    }

    std::string root_;
    int depth_ = 0;
    std::vector<held_key> held_;
    HKEY watch_key_ = nullptr;
    std::wstring watch_path_;
    unique_handle watch_event_;
    // Moves on each own write, each fired watch and each failed read.
    std::uint64_t changes_ = 0;
};

}  // namespace

std::unique_ptr<store_backend> make_registry_store(const std::string& root) {
    return std::make_unique<registry_store>(root);
}

}  // namespace pastrel
