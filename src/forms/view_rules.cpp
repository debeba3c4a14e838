#include "forms/view_rules.h"

#include "forms/text.h"

namespace pastrel {

// The captions are escaped for the toolkits' access keys, so a stored "&" shows as itself.
std::vector<popup_item> popup_items(const std::vector<menu_entry*>& entries,
                                    std::vector<menu_entry*>& shown) {
    std::vector<popup_item> items;
    shown.clear();
    for (menu_entry* e : entries) {
        if (!e->visible())
            continue;
        popup_item item;
        if (e->is_separator()) {
            item.separator = true;
        } else {
            item.text = mnemonic_text(*e);
            item.bold = e->is_default;
            item.enabled = e->enabled();
        }
        items.push_back(std::move(item));
        shown.push_back(e);
    }
    return items;
}

std::vector<file_filter> parse_file_filter(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = filter.find('|', start);
        parts.push_back(trim(filter.substr(start, bar == std::string::npos ? bar : bar - start)));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<file_filter> out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        file_filter f;
        f.description = parts[i];
        const std::string& patterns = parts[i + 1];
        std::size_t from = 0;
        for (;;) {
            std::size_t semi = patterns.find(';', from);
            std::string one =
                trim(patterns.substr(from, semi == std::string::npos ? semi : semi - from));
            if (!one.empty())
                f.patterns.push_back(one);
            if (semi == std::string::npos)
                break;
            from = semi + 1;
        }
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace pastrel
