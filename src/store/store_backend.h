#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pastrel {

// One key with every value it holds, as a whole read of the keys below another gives it.
struct stored_key {
    std::string name;  // its own name, the last part of its path
    std::vector<std::pair<std::string, std::string>> values;  // value name, value
};

// A hierarchical key-value store of string values: the registry on Windows, an SQLite file
// elsewhere. Paths use backslashes ("Software\Varnock Inc\Pastrel\0"); key and value names
// compare without regard to ASCII case, as the registry's do.
class store_backend {
  public:
    virtual ~store_backend() = default;

    // Creates `path` and its missing parents; true when the key exists afterwards.
    virtual bool create_key(const std::string& path) = 0;
    virtual bool key_exists(const std::string& path) = 0;
    // The whole stored string, or nothing when the key or the value is missing.
    virtual std::optional<std::string> read(const std::string& path, const std::string& name) = 0;
    // Stores a string value in an existing key; false when the key is missing or the store
    // refused the write.
    virtual bool write(const std::string& path,
                       const std::string& name,
                       const std::string& value) = 0;

    // Every key directly below `path` with all its values, read in one pass. Nothing when
    // the store cannot read that way or the read failed; the caller then reads value by value.
    virtual std::optional<std::vector<stored_key>> read_keys_below(const std::string& /*path*/) {
        return std::nullopt;
    }

    // True when the store could be opened for reading only: every write is refused.
    virtual bool read_only() const { return false; }

    // True when the writes of a group land together or not at all, and rollback() undoes
    // them. A store without transactions writes each value at once; its groups only keep
    // calls together for speed.
    virtual bool has_transactions() const { return false; }
    // Starts a group of calls. True: a group was started, and the caller ends it with
    // commit() or rollback(). False: none was started (the store refused it, or its groups
    // do not nest and one is open already); the caller ends nothing.
    virtual bool begin() { return true; }
    // Starts a group of calls that are mostly reads, as begin() does, except that it waits
    // for no lock another program holds: a write inside it that would wait fails at once.
    virtual bool begin_reads() { return begin(); }
    // Ends the group the last begin() or begin_reads() started; false when its writes did
    // not land.
    virtual bool commit() { return true; }
    virtual void rollback() {}

    // Whether calls may wait (a few seconds) for a lock another program holds on the store;
    // when not, such a call fails at once, as a refused write or a failed read.
    virtual void set_waiting(bool /*wait*/) {}
    // How many reads have failed (the store locked or damaged), as opposed to values that
    // are missing.
    virtual std::uint64_t failed_reads() const { return 0; }

    // A cheap check for changes under the key `path`: the answer moves whenever the key, its
    // values or any key below it may have changed since the previous answer, whoever changed
    // them (this program, another program, the user by hand). Equal answers mean that nothing
    // changed in between. Nothing when the store cannot tell: every read may then differ.
    virtual std::optional<std::uint64_t> change_stamp(const std::string& /*path*/) {
        return std::nullopt;
    }
};

// The SQLite store in the file `path` (created with its folder when missing).
std::unique_ptr<store_backend> make_sqlite_store(const std::string& path);
// The registry store under HKEY_CURRENT_USER; `root` prefixes every path (empty for the
// program, a scratch key for tests).
std::unique_ptr<store_backend> make_registry_store(const std::string& root);

}  // namespace pastrel
