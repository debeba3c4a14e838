#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "store/store_backend.h"

namespace pastrel {

extern const char* const parent_key;   // "Software\Varnock Inc"
extern const char* const program_key;  // "Software\Varnock Inc\Pastrel"
// "Software\Varnock Inc\Pastrel\" followed by the index in decimal.
std::string item_key(long index);

// Read capacity of read_value and the number of characters kept by write_value.
constexpr std::size_t read_capacity = 200;
constexpr std::size_t write_cut = 100;

// The five store routines. None of them raises; a failure shows only as a blank read or a
// false result, which callers that care about a lost write check.
void make_key(store_backend& store, const std::string& path);
// The stored string up to its first NUL, or 200 spaces when it is missing or too long.
std::string read_value(store_backend& store, const std::string& path, const std::string& name);
// The same with room for `length` characters.
std::string read_value_sized(store_backend& store,
                             const std::string& path,
                             const std::string& name,
                             long length);
// Stores the first 100 characters of `text`; true when the store took it.
bool write_value(store_backend& store,
                 const std::string& path,
                 const std::string& name,
                 const std::string& text);
// Stores the first `length` characters of `text`.
bool write_value_sized(store_backend& store,
                       const std::string& path,
                       const std::string& name,
                       const std::string& text,
                       long length);

// The whole stored text however long it is, or an empty text when it is missing. Item
// texts are read with this, so a text longer than any fixed buffer is never lost.
std::string read_text(store_backend& store, const std::string& path, const std::string& name);

// What read_value_sized and read_text give for a value already read (nothing: missing).
std::string fit_value(const std::optional<std::string>& value, long length);
std::string whole_text(const std::optional<std::string>& value);

// What was read from under the program key still stands while the key's change stamp is
// the one `kept` holds. Otherwise `read` runs again, and `kept` takes the stamp only when the
// read succeeded and nothing changed while it ran (a store without stamps always reads).
// True when `read` ran.
bool read_if_changed(store_backend& store,
                     std::optional<std::uint64_t>& kept,
                     const std::function<bool()>& read);

// A run of store calls, mostly reads, that goes faster together: the reads share one
// snapshot on SQLite and the registry keeps each key open until the run ends. It never waits
// for another program's lock; a write inside that would wait is refused at once, and the
// writes that land, land as one transaction where the store has them. A run inside a
// transaction that is already open joins it and leaves its end to whoever opened it.
class store_run {
  public:
    explicit store_run(store_backend& store) : store_(store), began_(store.begin_reads()) {}
    ~store_run() {
        if (began_)
            store_.commit();
    }
    store_run(const store_run&) = delete;
    store_run& operator=(const store_run&) = delete;

  private:
    store_backend& store_;
    bool began_;
};

// While it lives, no call on the store waits for a lock another program holds: what would
// wait fails at once. For work on the window's thread that can be done again later.
class store_no_wait {
  public:
    explicit store_no_wait(store_backend& store) : store_(store) { store_.set_waiting(false); }
    ~store_no_wait() { store_.set_waiting(true); }
    store_no_wait(const store_no_wait&) = delete;
    store_no_wait& operator=(const store_no_wait&) = delete;

  private:
    store_backend& store_;
};

// Writes that belong together: one transaction where the store has them. atomic() tells
// whether they will land together; end() closes the group that was started, if any.
class store_group {
  public:
    explicit store_group(store_backend& store) : store_(store), began_(store.begin()) {}
    ~store_group() {
        if (began_)
            store_.rollback();
    }
    store_group(const store_group&) = delete;
    store_group& operator=(const store_group&) = delete;

    bool atomic() const { return began_ && store_.has_transactions(); }
    // Commits when `ok`, rolls back otherwise; true when the writes stand.
    bool end(bool ok) {
        if (!began_)
            return ok;
        began_ = false;
        if (!ok) {
            store_.rollback();
            return false;
        }
        return store_.commit();
    }

  private:
    store_backend& store_;
    bool began_;
};

}  // namespace pastrel
