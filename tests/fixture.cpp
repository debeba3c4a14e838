/*
 * Sets up stores and programs for the tests. seed_store writes a complete set of options and items
 * straight into a store, and program_test pairs a headless platform, which owns the store, with a
 * program built on it. Seeding comes before loading the program, which the fixture leaves to each
 * test.
 */
#include "fixture.h"

#include <algorithm>

#include "forms/text.h"

namespace pastrel {

import_outcome import_bytes(store_backend& st, const std::string& bytes) {
    import_file read = check_import_file(bytes);
    if (!read.ok) {
        // Returns before the store is touched, with just the message filled in.
        import_outcome r;
        r.message = read.message;
        return r;
    }
    return import_snippets(st, read.file.snippets, read.file.nul_removed);
}

void seed_store(store_backend& st,
                const seed_list& items,
                const seed_values& options,
                const std::string& number) {
    auto whole = [&st](const std::string& key, const char* name, const std::string& value) {
        write_value_sized(st, key, name, value, static_cast<long>(char_count(value)));
    };
    make_key(st, parent_key);
    make_key(st, program_key);
    seed_values values{{"chk_wav", "0"}, {"mon", "0"},        {"ldate", "0"},
                       {"sdate", "0"},   {"chk_typeit", "0"}, {"wavfile", "c:\\windows\\ding.wav"}};
    // An option with a known name replaces the default, a new one is added at the end. With a name
    // given twice the later value stays.
    for (const auto& [name, value] : options) {
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const auto& v) { return v.first == name; });
        if (it != values.end())
            it->second = value;
        else
            values.emplace_back(name, value);
    }
    for (const auto& [name, value] : values)
        whole(program_key, name.c_str(), value);
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string key = item_key(static_cast<long>(i));
        make_key(st, key);
        write_value(st, key, "Caption", items[i].first);
        whole(key, "Text", items[i].second);
        write_value(st, key, "size", std::to_string(char_count(items[i].second)));
    }
    // The cast comes before the subtraction so that an empty list gives "-1"; an unsigned 0 - 1
    // would wrap to a huge number.
    write_value(st, program_key, "Number",
                number.empty() ? std::to_string(static_cast<long>(items.size()) - 1) : number);
}

program_test::program_test()
    : plat(std::make_unique<headless_platform>(make_test_store())),
      prog(std::make_unique<program>(*plat)) {}

program_test::~program_test() = default;

// The old program goes first because it was built on the platform replaced next. References taken
// from either before this call are dangling afterwards.
void program_test::restart(std::unique_ptr<store_backend> st) {
    prog.reset();
    plat = std::make_unique<headless_platform>(std::move(st));
    prog = std::make_unique<program>(*plat);
}

void program_test::seed(const seed_list& items, const std::string& number) {
    seed_store(store(), items, {}, number);
}

std::string program_test::stored(const std::string& path, const std::string& name) {
    // The marker keeps a value that is absent apart from one stored as empty text.
    return store().read(path, name).value_or("<missing>");
}

std::vector<std::string> program_test::visible_menu_items() const {
    std::vector<std::string> out;
    for (const auto& [index, entry] : prog->frmmain.mnu_items.items()) {
        if (entry->visible())
            out.push_back(entry->caption());
    }
    return out;
}

}  // namespace pastrel
