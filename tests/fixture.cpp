#include "fixture.h"

#include "forms/text.h"

namespace pastrel {

program_test::program_test()
    : plat(std::make_unique<headless_platform>(make_test_store())),
      prog(std::make_unique<program>(*plat)) {}

program_test::~program_test() = default;

void program_test::restart(std::unique_ptr<store_backend> st) {
    prog.reset();
    plat = std::make_unique<headless_platform>(std::move(st));
    prog = std::make_unique<program>(*plat);
}

void program_test::seed_options() {
    make_key(store(), parent_key);
    make_key(store(), program_key);
    for (const char* name : {"chk_wav", "mon", "ldate", "sdate", "chk_typeit"})
        write_value(store(), program_key, name, "0");
    write_value(store(), program_key, "wavfile", "c:\\windows\\ding.wav");
    if (!store().read(program_key, "Number"))
        write_value(store(), program_key, "Number", "0");
}

void program_test::seed(const std::vector<std::pair<std::string, std::string>>& items,
                        const std::string& number) {
    seed_options();
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string key = item_key(static_cast<long>(i));
        make_key(store(), key);
        write_value(store(), key, "Caption", items[i].first);
        const std::string& text = items[i].second;
        write_value_sized(store(), key, "Text", text, static_cast<long>(char_count(text)));
        write_value(store(), key, "size", std::to_string(char_count(text)));
    }
    write_value(store(), program_key, "Number",
                number.empty() ? std::to_string(static_cast<long>(items.size()) - 1) : number);
}

std::string program_test::stored(const std::string& path, const std::string& name) {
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
