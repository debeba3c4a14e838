#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "platform/headless/headless_platform.h"
#include "store/store.h"

namespace pastrel {

// An empty store of the kind this build uses: an SQLite file natively, a scratch registry
// key under Windows. It is removed when the store is destroyed.
std::unique_ptr<store_backend> make_test_store();

// A program on the headless platform with an empty store, not yet loaded.
class program_test : public ::testing::Test {
  protected:
    program_test();
    ~program_test() override;

    // Writes the program key with valid options and the given items at indices 0, 1 ...
    void seed(const std::vector<std::pair<std::string, std::string>>& items,
              const std::string& number = "");
    void seed_options();
    std::string stored(const std::string& path, const std::string& name);
    std::vector<std::string> rows() const { return prog->frmmain.lst_items.rows(); }
    std::vector<std::string> visible_menu_items() const;

    std::unique_ptr<headless_platform> plat;
    std::unique_ptr<program> prog;
    store_backend& store() { return plat->store(); }
};

}  // namespace pastrel
