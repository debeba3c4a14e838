#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"

namespace pastrel {

// One snippet: its caption and its text.
struct item_rec {
    std::string caption;
    std::string text;
    std::string abbreviation = {};  // typed anywhere, it stands for the snippet; empty: none
    bool fields = false;            // "Fill in fields": the text is a template
};

// The stored Number when it is sound: a whole number from -1 up whose item key exists (a
// first run has Number 0 and no item yet). Nothing when it is missing or damaged.
std::optional<int> stored_number(store_backend& store);
// The highest index whose caption is not blank, found by probing the item keys; -1 when
// the store holds no item.
int recover_top_index(store_backend& store);
// The highest item index every command works with: the stored Number, or, when that is
// missing or damaged, the one recovered from the items.
int read_top_index(store_backend& store);
// Stores Number, creating the program key and its parent first; false when refused.
bool write_top_index(store_backend& store, int top);

// The stored indices up to `top` that have an item key. The probe ends early after a long
// run of missing keys, so a huge Number cannot make it endless.
std::vector<int> item_indices(store_backend& store, int top);

// The caption of item `index`, spaces trimmed; empty for a hole. A caption too long for a
// read reads as blank.
std::string read_caption(store_backend& store, int index);
// The item as the list shows it: the caption trimmed, the text whole and exact. A blank
// caption gives an empty record.
item_rec read_item(store_backend& store, int index);
// The item exactly as stored, caption and text whole and untrimmed.
item_rec read_stored_item(store_backend& store, int index);
// Every item up to `top` that has a key, exactly as stored, in index order.
std::vector<item_rec> read_stored_items(store_backend& store, int top);
// Every abbreviation of the items up to `top` that show (a non-blank caption), trimmed,
// with the index of its item, in index order; items without one are left out.
std::vector<std::pair<std::string, int>> read_abbreviations(store_backend& store, int top);
// Items 0 to `top` as the menu shows them (caption trimmed, text whole; a hole has an
// empty caption), refreshing each stored size that is not the text's length.
std::vector<item_rec> read_menu_items(store_backend& store, int top);

// Where a new item goes: the index after the top index, passing over any index whose
// caption is taken, so that a capture never writes over a stored item. -1 when no index is
// left.
long next_free_index(store_backend& store);
// Stores a captured text (cut to what the store keeps) as item `index` and makes it the
// top. False, with no half item left showing, when the store refused a write.
// With `whole`, the text is kept whole (the caption is still its first characters).
bool append_item(store_backend& store, long index, const std::string& text, bool whole = false);

// Appends whole items, each at the next index whose caption is free, and makes the last one
// the top. On a store with transactions all land or none; on one without, a refusal leaves
// the items written so far as holes. False when the store refused any of it.
// `indices`, when given, receives where each item went.
bool append_items(store_backend& store,
                  const std::vector<item_rec>& items,
                  std::vector<long>* indices = nullptr);

// Rewrites the whole list: `items` at indices 0 up (captions are cut to what the store
// keeps), the item keys above blanked up to `old_top`, then Number. `also`, when given, runs
// last with further writes that belong to the same change. On a store with transactions it
// all lands or nothing does; on one without, the write order keeps every item whole at each
// moment. False when the store refused any of it.
bool write_item_list(store_backend& store,
                     const std::vector<item_rec>& items,
                     int old_top,
                     const std::function<bool()>& also = {});

// Items `first` and `second` change places, each with its caption, text, abbreviation and
// options. All or nothing on a store with transactions; on one without, in an order that
// never hides an item. False when the store refused any of it.
bool swap_items(store_backend& store, int first, int second);

}  // namespace pastrel
