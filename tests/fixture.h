#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/transfer.h"
#include "platform/headless/headless_platform.h"
#include "state/program.h"
#include "store/store.h"
#include "store/store_backend.h"

namespace pastrel {

// An empty store of the kind this build uses: an SQLite file natively, a scratch registry
// key under Windows. It is removed when the store is destroyed.
std::unique_ptr<store_backend> make_test_store();
// A second, independent store object on the same data as `st`, a store made by
// make_test_store: another connection to the SQLite file, another registry store on the same
// key. Its writes reach `st` the way another program's would.
std::unique_ptr<store_backend> open_test_store_again(store_backend& st);

// A store that passes every call on to `inner`; test stores that watch or change a few calls
// derive from it and override only those.
class forwarding_store : public store_backend {
  public:
    explicit forwarding_store(std::unique_ptr<store_backend> inner) : inner_(std::move(inner)) {}

    bool create_key(const std::string& path) override { return inner_->create_key(path); }
    bool key_exists(const std::string& path) override { return inner_->key_exists(path); }
    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        return inner_->read(path, name);
    }
    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        return inner_->write(path, name, value);
    }
    std::optional<std::vector<stored_key>> read_keys_below(const std::string& path) override {
        return inner_->read_keys_below(path);
    }
    bool has_transactions() const override { return inner_->has_transactions(); }
    bool read_only() const override { return inner_->read_only(); }
    bool begin() override { return inner_->begin(); }
    bool begin_reads() override { return inner_->begin_reads(); }
    bool commit() override { return inner_->commit(); }
    void rollback() override { inner_->rollback(); }
    void set_waiting(bool wait) override { inner_->set_waiting(wait); }
    std::uint64_t failed_reads() const override { return inner_->failed_reads(); }
    std::optional<std::uint64_t> change_stamp(const std::string& path) override {
        return inner_->change_stamp(path);
    }

  protected:
    std::unique_ptr<store_backend> inner_;
};

// A store without transactions that stops taking writes once `writes_left` have been taken,
// as the registry does when the program is killed in the middle of a rewrite.
class cut_off_store : public forwarding_store {
  public:
    using forwarding_store::forwarding_store;
    long writes_left = -1;  // no limit
    bool cut = false;

    bool create_key(const std::string& p) override {
        return take() ? inner_->create_key(p) : inner_->key_exists(p);
    }
    bool write(const std::string& p, const std::string& n, const std::string& v) override {
        return take() && inner_->write(p, n, v);
    }
    // No transactions: the calls do what a store without them does, not the inner store's.
    bool has_transactions() const override { return false; }
    bool begin() override { return store_backend::begin(); }
    bool begin_reads() override { return store_backend::begin(); }
    bool commit() override { return store_backend::commit(); }
    void rollback() override { store_backend::rollback(); }

  private:
    bool take() {
        if (writes_left == 0) {
            cut = true;
            return false;
        }
        if (writes_left > 0)
            --writes_left;
        return true;
    }
};

using seed_list = std::vector<std::pair<std::string, std::string>>;
using seed_values = std::vector<std::pair<std::string, std::string>>;

// Writes the program key with valid options (`options` in place of the defaults) and the
// items (caption, text) at indices 0, 1 ..., each with its size, then Number: the top index
// of the items unless `number` is given.
void seed_store(store_backend& st,
                const seed_list& items,
                const seed_values& options = {},
                const std::string& number = "");

// Imports the bytes of a snippet file as the Import button does once it has read them: a
// file that cannot be read changes nothing and says why.
import_outcome import_bytes(store_backend& st, const std::string& bytes);

// A program on the headless platform with an empty store, not yet loaded.
class program_test : public ::testing::Test {
  protected:
    program_test();
    ~program_test() override;

    // seed_store on this program's store.
    void seed(const seed_list& items, const std::string& number = "");
    // Starts over with a new program on a new headless platform over `st` (a new empty store
    // by default).
    void restart(std::unique_ptr<store_backend> st = make_test_store());
    std::string stored(const std::string& path, const std::string& name);
    std::vector<std::string> rows() const { return prog->frmmain.lst_items.rows(); }
    std::vector<std::string> visible_menu_items() const;

    std::unique_ptr<headless_platform> plat;
    std::unique_ptr<program> prog;
    store_backend& store() { return plat->store(); }
};

}  // namespace pastrel
