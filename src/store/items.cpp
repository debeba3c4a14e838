#include "store/items.h"

#include <algorithm>
#include <climits>

#include "forms/error.h"
#include "forms/text.h"

namespace pastrel {

// The value names of an item key and of the program key's item count. No other file names
// them: every command reads and writes the list through the procedures here.
namespace {

const char* const caption_value = "Caption";
const char* const text_value = "Text";
const char* const size_value = "size";
const char* const number_value = "Number";
// Absent in the stores of earlier versions, and in every item without one.
const char* const abbreviation_value = "Abbreviation";
// "1" when the text is read as a template whose fields are filled on delivery; absent, as in
// the stores of earlier versions, or anything else: the text is delivered as stored.
const char* const fields_value = "Fields";

// Item keys are created in order and never removed, so a run of missing keys this long
// means that no item lies beyond.
constexpr int missing_key_run = 64;

std::string size_of(const std::string& text) {
    return std::to_string(char_count(text));
}

// Stores `text` whole, however long.
bool write_whole(store_backend& store,
                 const std::string& key,
                 const char* name,
                 const std::string& text) {
    return write_value_sized(store, key, name, text, static_cast<long>(char_count(text)));
}

bool fields_on(const std::string& stored) {
    return trim(stored) == "1";
}

bool fields_on(const std::optional<std::string>& stored) {
    return stored && fields_on(*stored);
}

bool read_fields(store_backend& store, const std::string& key) {
    return fields_on(read_text(store, key, fields_value));
}

// True when item `key` already holds exactly what writing `item` there would leave.
bool holds(store_backend& store, const std::string& key, const item_rec& item) {
    return store.key_exists(key) &&
           read_text(store, key, caption_value) == first_chars(item.caption, write_cut) &&
           read_text(store, key, text_value) == item.text &&
           read_text(store, key, size_value) == size_of(item.text) &&
           read_text(store, key, abbreviation_value) == item.abbreviation &&
           read_fields(store, key) == item.fields;
}

// The abbreviation of item `key` set to `abbreviation`; an item that has none and gets
// none is left without the value, as an earlier version wrote it.
bool write_abbreviation(store_backend& store,
                        const std::string& key,
                        const std::string& abbreviation) {
    if (abbreviation.empty() && read_text(store, key, abbreviation_value).empty())
        return true;
    return write_value(store, key, abbreviation_value, abbreviation);
}

// The "Fill in fields" option of item `key`; an item without it that gets none stays
// without the value.
bool write_fields(store_backend& store, const std::string& key, bool on) {
    if (!on && read_text(store, key, fields_value).empty())
        return true;
    return write_value(store, key, fields_value, on ? "1" : "0");
}

// One item at `key`. The caption, which is what makes an item show, is blanked first and
// written last: until then the slot is a hole, never an item showing a text that is not
// its own.
bool write_item(store_backend& store, const std::string& key, const item_rec& item) {
    if (holds(store, key, item))
        return true;
    make_key(store, key);
    return store.key_exists(key) && write_value(store, key, caption_value, "") &&
           write_whole(store, key, text_value, item.text) &&
           write_value(store, key, size_value, size_of(item.text)) &&
           write_abbreviation(store, key, item.abbreviation) &&
           write_fields(store, key, item.fields) &&
           write_value(store, key, caption_value, item.caption);
}

// Item `key` made a hole: the caption first, so it stops showing before its text goes.
bool blank_item(store_backend& store, const std::string& key) {
    return write_value(store, key, caption_value, "") && write_value(store, key, text_value, "") &&
           write_value(store, key, size_value, "0") && write_abbreviation(store, key, "") &&
           write_fields(store, key, false);
}

// The writes of a rewrite in the order that is safe without transactions: an item that
// moves down keeps its old copy until the keys above are blanked, and Number changes last,
// once every item is in place, so an interruption leaves copies at worst, never a loss.
bool write_list(store_backend& store,
                const std::vector<item_rec>& items,
                int old_top,
                const std::function<bool()>& also) {
    int count = static_cast<int>(items.size());
    for (int i = 0; i < count; ++i) {
        if (!write_item(store, item_key(i), items[static_cast<std::size_t>(i)]))
            return false;
    }
    for (int i = count; i <= old_top; ++i) {
        std::string key = item_key(i);
        if (store.key_exists(key) && !blank_item(store, key))
            return false;
    }
    if (!write_top_index(store, count - 1))
        return false;
    return !also || also();
}

}  // namespace

std::optional<int> stored_number(store_backend& store) {
    try {
        long n = to_number(read_value(store, program_key, number_value));
        // Every item up to Number has its key; a Number past the last key (or below -1)
        // was not written by the program and would hide items or loop for ever.
        if (n >= -1 && (n <= 0 || store.key_exists(item_key(n))))
            return static_cast<int>(n);
    } catch (const run_error&) {
    }
    return std::nullopt;
}

int recover_top_index(store_backend& store) {
    int top = -1;
    int missing = 0;
    for (int i = 0; missing < missing_key_run; ++i) {
        if (!store.key_exists(item_key(i))) {
            ++missing;
            continue;
        }
        missing = 0;
        if (!read_caption(store, i).empty())
            top = i;
    }
    return top;
}

int read_top_index(store_backend& store) {
    std::optional<int> number = stored_number(store);
    return number ? *number : recover_top_index(store);
}

bool write_top_index(store_backend& store, int top) {
    make_key(store, parent_key);
    make_key(store, program_key);
    return write_value(store, program_key, number_value, std::to_string(top));
}

std::vector<int> item_indices(store_backend& store, int top) {
    std::vector<int> found;
    int missing = 0;
    for (int i = 0; i <= top && missing < missing_key_run; ++i) {
        if (!store.key_exists(item_key(i))) {
            ++missing;
            continue;
        }
        missing = 0;
        found.push_back(i);
    }
    return found;
}

std::string read_caption(store_backend& store, int index) {
    return trim(read_value(store, item_key(index), caption_value));
}

item_rec read_item(store_backend& store, int index) {
    item_rec item{read_caption(store, index), {}, {}};
    if (!item.caption.empty()) {
        item.text = read_text(store, item_key(index), text_value);
        item.abbreviation = read_text(store, item_key(index), abbreviation_value);
        item.fields = read_fields(store, item_key(index));
    }
    return item;
}

item_rec read_stored_item(store_backend& store, int index) {
    std::string key = item_key(index);
    return {read_text(store, key, caption_value), read_text(store, key, text_value),
            read_text(store, key, abbreviation_value), read_fields(store, key)};
}

std::vector<item_rec> read_stored_items(store_backend& store, int top) {
    std::vector<item_rec> items;
    for (int i = 0; i <= top; ++i) {
        if (store.key_exists(item_key(i)))
            items.push_back(read_stored_item(store, i));
    }
    return items;
}

// Only the caption and the abbreviation are read, never the texts, which may be long.
std::vector<std::pair<std::string, int>> read_abbreviations(store_backend& store, int top) {
    std::vector<std::pair<std::string, int>> found;
    for (int i : item_indices(store, top)) {
        std::string key = item_key(i);
        std::string abbreviation = trim(read_text(store, key, abbreviation_value));
        if (!abbreviation.empty() && !read_caption(store, i).empty())
            found.emplace_back(std::move(abbreviation), i);
    }
    return found;
}

namespace {

// The item's size as the menu build keeps it: rewritten when it is not the text's length.
void refresh_size(store_backend& store,
                  const std::string& key,
                  const item_rec& item,
                  const std::string& stored) {
    std::string size = size_of(item.text);
    if (stored != size)
        write_value(store, key, size_value, size);
}

// A key name that item_key gives: a decimal index without leading zeros, up to `top`.
int index_of(const std::string& name, int top) {
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0'))
        return -1;
    long long n = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n <= top ? static_cast<int>(n) : -1;
}

bool same_name(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && !b[i];
}

// The value `name` of `key`, moved out of it.
std::optional<std::string> take_value(stored_key& key, const char* name) {
    for (auto& [n, v] : key.values) {
        if (same_name(n, name))
            return std::move(v);
    }
    return std::nullopt;
}

// The menu's items from one read of every item key; nothing when the store cannot read so.
std::optional<std::vector<item_rec>> read_menu_items_at_once(store_backend& store, int top) {
    std::optional<std::vector<stored_key>> keys = store.read_keys_below(program_key);
    if (!keys)
        return std::nullopt;
    std::vector<stored_key*> at(static_cast<std::size_t>(top + 1), nullptr);
    for (stored_key& key : *keys) {
        int i = index_of(key.name, top);
        if (i >= 0)
            at[static_cast<std::size_t>(i)] = &key;
    }
    std::vector<item_rec> items(at.size());
    for (int i = 0; i <= top; ++i) {
        stored_key* key = at[static_cast<std::size_t>(i)];
        // A missing key is a hole, with no size to keep.
        if (!key)
            continue;
        item_rec& item = items[static_cast<std::size_t>(i)];
        item.caption = trim(fit_value(take_value(*key, caption_value), read_capacity));
        item.text = whole_text(take_value(*key, text_value));
        item.abbreviation = whole_text(take_value(*key, abbreviation_value));
        item.fields = fields_on(take_value(*key, fields_value));
        refresh_size(store, item_key(i), item,
                     fit_value(take_value(*key, size_value), read_capacity));
    }
    return items;
}

}  // namespace

std::vector<item_rec> read_menu_items(store_backend& store, int top) {
    if (std::optional<std::vector<item_rec>> items = read_menu_items_at_once(store, top))
        return std::move(*items);
    std::vector<item_rec> items;
    for (int i = 0; i <= top; ++i) {
        std::string key = item_key(i);
        item_rec item{read_caption(store, i), read_text(store, key, text_value),
                      read_text(store, key, abbreviation_value), read_fields(store, key)};
        // Every item's size is kept right here, holes included.
        refresh_size(store, key, item, read_value(store, key, size_value));
        items.push_back(std::move(item));
    }
    return items;
}

long next_free_index(store_backend& store) {
    long long index = static_cast<long long>(read_top_index(store)) + 1;
    while (index <= INT_MAX &&
           !is_blank(read_text(store, item_key(static_cast<long>(index)), caption_value)))
        ++index;
    return index <= INT_MAX ? static_cast<long>(index) : -1;
}

// The text goes first and the caption, which makes the item show, after it; Number last.
bool append_item(store_backend& store, long index, const std::string& text, bool whole) {
    const std::string key = item_key(index);
    store_group group(store);
    if (store.has_transactions() && !group.atomic())
        return false;
    make_key(store, key);
    // A copy is plain text, also where a hole kept the option of an item that was there.
    bool text_ok = write_fields(store, key, false) && whole
                       ? write_whole(store, key, text_value, text) &&
                             write_value(store, key, size_value, size_of(text))
                       : write_value(store, key, text_value, text);
    bool ok = text_ok && write_value(store, key, caption_value, text) &&
              write_value(store, program_key, number_value, std::to_string(index));
    ok = group.end(ok);
    // Without transactions a refused write may leave the caption stored; blanked again, the
    // half item stays a hole.
    if (!ok)
        write_value(store, key, caption_value, "");
    return ok;
}

// Each item goes to the next index whose caption is free, written as write_item does;
// Number follows once every item is in place.
bool append_items(store_backend& store,
                  const std::vector<item_rec>& items,
                  std::vector<long>* indices) {
    if (indices)
        indices->clear();
    if (items.empty())
        return true;
    store_group group(store);
    if (store.has_transactions() && !group.atomic())
        return false;
    std::vector<long> written;
    long index = next_free_index(store);
    bool ok = index >= 0;
    for (std::size_t i = 0; ok && i < items.size(); ++i) {
        while (index >= 0 && index < INT_MAX &&
               !is_blank(read_text(store, item_key(index), caption_value)))
            ++index;
        ok = index >= 0 && index < INT_MAX && write_item(store, item_key(index), items[i]);
        if (ok)
            written.push_back(index++);
    }
    ok = ok && write_top_index(store, static_cast<int>(written.back()));
    ok = group.end(ok);
    // Without transactions the items written so far become holes again.
    if (!ok && !store.has_transactions()) {
        for (long i : written)
            write_value(store, item_key(i), caption_value, "");
    }
    if (ok && indices)
        *indices = std::move(written);
    return ok;
}

bool write_item_list(store_backend& store,
                     const std::vector<item_rec>& items,
                     int old_top,
                     const std::function<bool()>& also) {
    store_group group(store);
    if (store.has_transactions() && !group.atomic())
        return false;
    // Without transactions the group only keeps keys open; each write has landed when it
    // returns, and the safe order of write_list keeps every item.
    bool ok = write_list(store, items, old_top, also);
    return group.end(ok);
}

// Two items change places. On a store with transactions both writes land or neither does.
// Without transactions each write lands alone, so the order has to keep every item showing
// at each moment: a copy of the first item goes to a spare index above the list and Number
// takes it in before either place is written; only once both places hold their new item is
// the spare blanked and Number put back. A kill midway leaves one item shown twice (or a
// hole where a write was cut), never an item missing.
bool swap_items(store_backend& store, int first, int second) {
    if (first == second)
        return true;
    store_group group(store);
    if (store.has_transactions() && !group.atomic())
        return false;
    item_rec a = read_stored_item(store, first);
    item_rec b = read_stored_item(store, second);
    if (store.has_transactions()) {
        bool ok = write_item(store, item_key(first), b) && write_item(store, item_key(second), a);
        return group.end(ok);
    }
    int top = read_top_index(store);
    long spare = next_free_index(store);
    if (spare < 0 || spare < std::max(first, second))
        return false;
    std::string spare_key = item_key(spare);
    bool ok = write_item(store, spare_key, a) &&
              write_top_index(store, static_cast<int>(spare)) &&
              write_item(store, item_key(first), b) && write_item(store, item_key(second), a) &&
              blank_item(store, spare_key) && write_top_index(store, top);
    return group.end(ok);
}

}  // namespace pastrel
