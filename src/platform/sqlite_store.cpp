#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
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

sqlite3* open_database(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        make_folders(path.substr(0, slash));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        ::chmod(path.c_str(), 0600);
        return db;
    }
    sqlite3_close(db);
    // A store the user cannot write is still worth reading.
    db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        return db;
    sqlite3_close(db);
    return nullptr;
}

sqlite3* prepare_schema(sqlite3* db) {
    if (!db)
        return nullptr;
    sqlite3_busy_timeout(db, 2000);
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
    explicit sqlite_store(const std::string& path)
        : conn_{prepare_schema(open_database(path))},
          db_(conn_.db),
          add_key_(db_, "INSERT OR IGNORE INTO keys(path) VALUES(?1)"),
          has_key_(db_, "SELECT 1 FROM keys WHERE path = ?1"),
          read_(db_, "SELECT value FROM vals WHERE path = ?1 AND name = ?2"),
          write_(db_,
                 "INSERT OR REPLACE INTO vals(path, name, value) SELECT ?1, ?2, ?3"
                 " WHERE EXISTS(SELECT 1 FROM keys WHERE path = ?1)"),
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

    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        bool ok = write_.run({&path, &name, &value}) == SQLITE_DONE && sqlite3_changes(db_) > 0;
        write_.done();
        if (ok)
            ++changes_;
        return ok;
    }

    bool has_transactions() const override { return true; }
    bool begin() override {
        // SQLite has no nested transactions; the open one stays as it is.
        if (in_transaction_)
            return false;
        in_transaction_ =
            db_ && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        return in_transaction_;
    }
    bool commit() override {
        if (!in_transaction_)
            return false;
        in_transaction_ = false;
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        ++changes_;
        return false;
    }
    void rollback() override {
        if (in_transaction_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            ++changes_;
        }
        in_transaction_ = false;
    }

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
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            ++changes_;
    }

    connection conn_;
    sqlite3* db_;
    statement add_key_;
    statement has_key_;
    statement read_;
    statement write_;
    statement data_version_;
    bool in_transaction_ = false;
    std::int64_t seen_version_ = -1;
    std::uint64_t changes_ = 0;
};

}  // namespace

std::unique_ptr<store_backend> make_sqlite_store(const std::string& path) {
    return std::make_unique<sqlite_store>(path);
}

}  // namespace pastrel
