#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/store_backend.h"

namespace pastrel {

namespace {

// Creates every folder of `dir` that is missing, readable by the user only.
void make_folders(const std::string& dir) {
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/')
            ::mkdir(dir.substr(0, pos).c_str(), 0700);
    }
}

class statement {
  public:
    statement(sqlite3* db, const char* sql) {
        if (db)
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    ~statement() { sqlite3_finalize(stmt_); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    // Binds the texts to ?1, ?2 ... and steps once; returns the step's result code.
    int run(std::initializer_list<const std::string*> args) {
        if (!stmt_)
            return SQLITE_ERROR;
        sqlite3_reset(stmt_);
        int i = 1;
        for (const std::string* a : args)
            sqlite3_bind_text(stmt_, i++, a->data(), static_cast<int>(a->size()), SQLITE_STATIC);
        return sqlite3_step(stmt_);
    }
    // The next row of the statement run() started.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    std::int64_t column_int(int col) { return sqlite3_column_int64(stmt_, col); }
    std::string column_text(int col) {
        const char* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
    }
    void done() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// How long a call waits for a lock another program holds, where waiting is allowed.
constexpr int lock_wait_ms = 2000;

// The first look at the file: it fails where SQLite cannot read the store, such as a WAL
// store in a folder where its -shm file cannot be made.
int probe(sqlite3* db) {
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

sqlite3* open_readable(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK && probe(db) == SQLITE_OK)
        return db;
    sqlite3_close(db);
    return nullptr;
}

// `path` as a file: URI with `query`, every byte outside the unreserved set escaped.
std::string file_uri(const std::string& path, const char* query) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

// True when a -wal file beside the store holds something: changes not yet in the main file.
bool wal_holds_data(const std::string& path) {
    struct stat st;
    return ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
}

struct opened_file {
    sqlite3* db = nullptr;
    bool read_only = false;
};

opened_file open_database(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        make_folders(path.substr(0, slash));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, lock_wait_ms);
        int rc = probe(db);
        // A store another program holds locked is still the one to use.
        if (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            ::chmod(path.c_str(), 0600);
            return {db, sqlite3_db_readonly(db, "main") == 1};
        }
    }
    sqlite3_close(db);
    // A store the user cannot write is still worth reading. In a folder that cannot be
    // written, a WAL store opens for reading only while its -shm and -wal files are there;
    // without them it is opened as a file nobody changes, which is exact as long as no -wal
    // file holds changes the main file lacks.
    db = open_readable(file_uri(path, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (!db && !wal_holds_data(path))
        db = open_readable(file_uri(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    return {db, db != nullptr};
}

sqlite3* prepare_schema(sqlite3* db) {
    if (!db)
        return nullptr;
    sqlite3_busy_timeout(db, lock_wait_ms);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS keys(path TEXT PRIMARY KEY COLLATE NOCASE);"
                 "CREATE TABLE IF NOT EXISTS vals(path TEXT NOT NULL COLLATE NOCASE,"
                 " name TEXT NOT NULL COLLATE NOCASE, value TEXT NOT NULL,"
                 " PRIMARY KEY(path, name));",
                 nullptr, nullptr, nullptr);
    return db;
}

// Closes the connection after the statements declared below it are finalised.
struct connection {
    sqlite3* db;
    ~connection() { sqlite3_close(db); }
};

class sqlite_store : public store_backend {
  public:
    explicit sqlite_store(const std::string& path) : sqlite_store(open_database(path)) {}
    explicit sqlite_store(opened_file file)
        : conn_{prepare_schema(file.db)},
          read_only_(file.read_only),
          db_(conn_.db),
          add_key_(db_, "INSERT OR IGNORE INTO keys(path) VALUES(?1)"),
          has_key_(db_, "SELECT 1 FROM keys WHERE path = ?1"),
          read_(db_, "SELECT value FROM vals WHERE path = ?1 AND name = ?2"),
          write_(db_,
                 "INSERT OR REPLACE INTO vals(path, name, value) SELECT ?1, ?2, ?3"
                 " WHERE EXISTS(SELECT 1 FROM keys WHERE path = ?1)"),
          keys_below_(db_, "SELECT path FROM keys WHERE path > ?1 AND path < ?2"),
          vals_below_(
              db_,
              "SELECT path, name, value FROM vals NOT INDEXED WHERE path > ?1 AND path < ?2"),
          data_version_(db_, "PRAGMA data_version") {}
    ~sqlite_store() override { rollback(); }

    bool create_key(const std::string& path) override {
        bool ok = true;
        for (std::size_t pos = 0; pos <= path.size(); ++pos) {
            if (pos == path.size() || path[pos] == '\\') {
                std::string prefix = path.substr(0, pos);
                if (prefix.empty())
                    continue;
                int rc = add_key_.run({&prefix});
                if (rc == SQLITE_DONE && sqlite3_changes(db_) > 0)
                    ++changes_;
                ok = rc == SQLITE_DONE && ok;
                add_key_.done();
            }
        }
        return ok && key_exists(path);
    }

    bool key_exists(const std::string& path) override {
        int rc = has_key_.run({&path});
        note_failed_read(rc);
        has_key_.done();
        return rc == SQLITE_ROW;
    }

    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        std::optional<std::string> result;
        int rc = read_.run({&path, &name});
        if (rc == SQLITE_ROW)
            result = read_.column_text(0);
        note_failed_read(rc);
        read_.done();
        return result;
    }

    // A range scan of the keys' index and one pass over the values in the order they are
    // stored (the program key holds nearly all of them), instead of one indexed look-up per
    // value. Every path below `path` lies between "path\" and "path]" (']' follows '\'),
    // also under the tables' case-blind order, which folds letters only.
    std::optional<std::vector<stored_key>> read_keys_below(const std::string& path) override {
        const std::string low = path + "\\";
        const std::string high = path + "]";
        std::vector<stored_key> keys;
        // The keys by their names folded to lower case, as the tables compare them.
        std::unordered_map<std::string, std::size_t> where;
        int rc = keys_below_.run({&low, &high});
        for (; rc == SQLITE_ROW; rc = keys_below_.step()) {
            std::string name = keys_below_.column_text(0).substr(low.size());
            if (name.empty() || name.find('\\') != std::string::npos)
                continue;
            where.emplace(fold(name), keys.size());
            keys.push_back({std::move(name), {}});
        }
        keys_below_.done();
        if (rc != SQLITE_DONE) {
            note_failed_read(rc);
            return std::nullopt;
        }
        rc = vals_below_.run({&low, &high});
        for (; rc == SQLITE_ROW; rc = vals_below_.step()) {
            auto found = where.find(fold(vals_below_.column_text(0).substr(low.size())));
            if (found != where.end())
                keys[found->second].values.emplace_back(vals_below_.column_text(1),
                                                        vals_below_.column_text(2));
        }
        vals_below_.done();
        if (rc != SQLITE_DONE) {
            note_failed_read(rc);
            return std::nullopt;
        }
        return keys;
    }

    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        bool ok = write_.run({&path, &name, &value}) == SQLITE_DONE && sqlite3_changes(db_) > 0;
        write_.done();
        if (ok)
            ++changes_;
        return ok;
    }

    bool read_only() const override { return read_only_; }

    bool has_transactions() const override { return true; }
    bool begin() override {
        // SQLite has no nested transactions; the open one stays as it is.
        if (in_transaction_)
            return false;
        in_transaction_ =
            db_ && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        return in_transaction_;
    }
    // A deferred transaction takes no lock until it reads, and in WAL mode reading needs
    // none that a writer holds: a run of reads never waits for another program. A write
    // inside it gives up at once rather than wait for that program's lock.
    bool begin_reads() override {
        if (in_transaction_)
            return false;
        reading_ = true;
        apply_lock_wait();
        in_transaction_ = db_ && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!in_transaction_)
            end_reads();
        return in_transaction_;
    }
    bool commit() override {
        if (!in_transaction_)
            return false;
        in_transaction_ = false;
        bool ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            ++changes_;
        }
        end_reads();
        return ok;
    }
    void rollback() override {
        if (in_transaction_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            ++changes_;
        }
        in_transaction_ = false;
        end_reads();
    }

    void set_waiting(bool wait) override {
        waiting_ = wait;
        apply_lock_wait();
    }
    std::uint64_t failed_reads() const override { return failed_reads_; }

    // data_version moves when another connection (another program, sqlite3 by hand) has
    // committed since this connection last asked; this connection's own writes leave it as
    // it is, so they are counted apart. Either moves the stamp. The whole file is one store,
    // so `path` narrows nothing.
    std::optional<std::uint64_t> change_stamp(const std::string&) override {
        int rc = data_version_.run({});
        std::optional<std::int64_t> version;
        if (rc == SQLITE_ROW)
            version = data_version_.column_int(0);
        data_version_.done();
        if (!version)
            return std::nullopt;
        if (*version != seen_version_) {
            seen_version_ = *version;
            ++changes_;
        }
        return changes_;
    }

  private:
    // A read that failed (a busy or damaged file) counts as a change: what was built from
    // its blank answer is not kept as current.
    void note_failed_read(int rc) {
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            ++changes_;
            ++failed_reads_;
        }
    }

    // A name as the tables' NOCASE order sees it: ASCII letters in lower case.
    static std::string fold(std::string name) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return name;
    }

    void apply_lock_wait() {
        if (db_)
            sqlite3_busy_timeout(db_, waiting_ && !reading_ ? lock_wait_ms : 0);
    }
    void end_reads() {
        if (!reading_)
            return;
        reading_ = false;
        apply_lock_wait();
    }

    connection conn_;
    bool read_only_;
    sqlite3* db_;
    statement add_key_;
    statement has_key_;
    statement read_;
    statement write_;
    statement keys_below_;
    statement vals_below_;
    statement data_version_;
    bool in_transaction_ = false;
    // A run of reads is open: nothing waits for a lock until it ends.
    bool reading_ = false;
    bool waiting_ = true;
    std::uint64_t failed_reads_ = 0;
    std::int64_t seen_version_ = -1;
    std::uint64_t changes_ = 0;
};

}  // namespace

std::unique_ptr<store_backend> make_sqlite_store(const std::string& path) {
    return std::make_unique<sqlite_store>(path);
}

}  // namespace pastrel
