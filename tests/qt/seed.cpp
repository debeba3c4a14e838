// Seeds the Linux program's SQLite store for the end-to-end scripts and the benchmarks,
// through the program's own store code, so that no script needs to know how the store
// lays out its values.
//
//   pastrel_seed DB [N] [--item CAPTION TEXT [--abbrev ABBREVIATION] [--fields]]...
//                [--item-file CAPTION FILE [--abbrev ABBREVIATION]]... [NAME=VALUE]...
//
// N generated snippets ("Answer i", a letter of some 340 characters) and the items given,
// in that order, become the whole list; without either the list is left as it is. TEXT
// takes \r, \n, \t and \\ escapes; FILE is read as it is; --abbrev gives the item before
// it its abbreviation (UTF-8, as it is) and --fields its "Fill in fields" option. Each
// NAME=VALUE is then stored whole in the program key. Every other value stays as it was: the program writes the
// defaults of missing ones when it starts, as on a first run. DB is created when missing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "forms/text.h"
#include "roles/files.h"
#include "store/items.h"
#include "store/store.h"

using namespace pastrel;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: pastrel_seed DB [N] [--item CAPTION TEXT]... "
                 "[--item-file CAPTION FILE]... [--abbrev ABBREVIATION] [--fields] [NAME=VALUE]...\n");
    return 2;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            char e = text[i + 1];
            const char* plain = e == 'r'    ? "\r"
                                : e == 'n'  ? "\n"
                                : e == 't'  ? "\t"
                                : e == '\\' ? "\\"
                                            : nullptr;
            if (plain) {
                out += plain;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The snippets the Windows probe's seed writes too, so both programs are timed on the same
// list.
item_rec generated_item(int i) {
    return {"Answer " + std::to_string(i), "Dear customer,\r\nthank you for your message number " +
                                               std::to_string(i) + ". " + std::string(300, 'x')};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::vector<item_rec> items;
    bool list_given = false;
    std::vector<std::pair<std::string, std::string>> options;
    for (int a = 2; a < argc; ++a) {
        std::string arg = argv[a];
        if (arg == "--item" && a + 2 < argc) {
            items.push_back({argv[a + 1], unescape(argv[a + 2])});
            list_given = true;
            a += 2;
        } else if (arg == "--item-file" && a + 2 < argc) {
            std::string text;
            if (read_file(argv[a + 2], text) != file_status::ok) {
                std::fprintf(stderr, "pastrel_seed: cannot read %s\n", argv[a + 2]);
                return 1;
            }
            items.push_back({argv[a + 1], text});
            list_given = true;
            a += 2;
        } else if (arg == "--abbrev" && a + 1 < argc && !items.empty()) {
            items.back().abbreviation = argv[a + 1];
            a += 1;
        } else if (arg == "--fields" && !items.empty()) {
            items.back().fields = true;
        } else if (std::size_t eq = arg.find('='); eq != std::string::npos && eq > 0) {
            options.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
        } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos &&
                   a == 2) {
            int n = std::atoi(arg.c_str());
            for (int i = 0; i < n; ++i)
                items.push_back(generated_item(i));
            list_given = true;
        } else {
            return usage();
        }
    }

    auto store = make_sqlite_store(argv[1]);
    bool ok = true;
    if (list_given)
        ok = write_item_list(*store, items, read_top_index(*store));
    for (const auto& [name, value] : options) {
        make_key(*store, parent_key);
        make_key(*store, program_key);
        ok = ok && write_value_sized(*store, program_key, name, value,
                                     static_cast<long>(char_count(value)));
    }
    if (!ok) {
        std::fprintf(stderr, "pastrel_seed: the store %s refused a write\n", argv[1]);
        return 1;
    }
    return 0;
}
